// Build step: packs the web build's output folder into the program. Writes one blob of brotli streams (pulled
// into the program with the assembler's .incbin) and a small index source with the keys, the script hashes and the
// build's fetch directives of the content policy (the file .content-policy, which is not served).
// Outputs are rewritten only when their content changes, so an unchanged web build relinks nothing.
//
// usage: embed_web <dist-dir> <out-blob> <out-index.cpp>
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int brotli_quality = 9;
constexpr int brotli_window_bits = 22;
// Large files (the 3D model, about 50 MB of text) take brotli's middle quality: ten times faster there than 9, at
// about the same size.
constexpr std::size_t large_file_bytes = 8 * 1024 * 1024;
constexpr int large_file_quality = 5;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_if_changed(const fs::path& p, const std::string& content) {
    if (fs::exists(p) && read_file(p) == content) return true;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    return bool(out);
}

std::string compress(const std::string& plain) {
    std::string out(BrotliEncoderMaxCompressedSize(plain.size()) + 64, '\0');
    std::size_t size = out.size();
    const int quality = plain.size() > large_file_bytes ? large_file_quality : brotli_quality;
    // A window no larger than the file loses nothing, and for a small file brotli then sets up small tables
    // rather than clearing tens of megabytes for each one.
    int window_bits = BROTLI_MIN_WINDOW_BITS;
    while (window_bits < brotli_window_bits && (std::size_t{1} << window_bits) < plain.size() + 16) ++window_bits;
    if (!BrotliEncoderCompress(quality, window_bits, BROTLI_MODE_GENERIC, plain.size(),
                               reinterpret_cast<const uint8_t*>(plain.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string script_hash(const std::string& plain) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), digest);
    unsigned char b64[64] = {};
    EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

std::string cpp_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else
            out += char(c);
    }
    return out + "\"";
}

// The web build's fetch directives, on one line; empty when the build wrote none.
std::string fetch_policy(const fs::path& file) {
    if (!fs::exists(file)) return {};
    std::string text = read_file(file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7f) throw std::runtime_error(file.string() + " holds more than one line of ASCII");
    return text;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc != 4) {
        std::cerr << "usage: embed_web <dist-dir> <out-blob> <out-index.cpp>\n";
        return 2;
    }
    fs::path dist = argv[1], blob_path = fs::absolute(argv[2]), index_path = argv[3];
    if (!fs::is_directory(dist)) {
        std::cerr << "embed_web: " << dist << " is not a folder (build the web application first)\n";
        return 1;
    }
    struct entry {
        std::string key;
        std::size_t offset, size;
    };
    const fs::path policy_file = dist / ".content-policy";
    std::vector<std::pair<std::string, fs::path>> files;
    for (auto& e : fs::recursive_directory_iterator(dist))
        if (e.is_regular_file() && e.path() != policy_file)
            files.emplace_back("/" + fs::relative(e.path(), dist).generic_string(), e.path());
    std::sort(files.begin(), files.end());

    std::string blob;
    std::vector<entry> entries;
    std::vector<std::string> hashes;
    for (auto& [key, path] : files) {
        std::string plain = read_file(path);
        std::string stream = compress(plain);
        entries.push_back({key, blob.size(), stream.size()});
        blob += stream;
        if (key.size() > 3 && key.ends_with(".js")) hashes.push_back(script_hash(plain));
    }
    if (!write_if_changed(blob_path, blob)) throw std::runtime_error("cannot write " + blob_path.string());

    std::ostringstream src;
    src << "// Generated by embed_web; do not edit.\n#include \"shell/embedded_files.h\"\n\n";
    // The blob's digest in the index makes the index change with any content change, so .incbin is redone.
    src << "// blob " << blob.size() << " bytes, " << script_hash(blob) << "\n";
    const std::string blob_name = blob_path.string();
    if (blob_name.find_first_of("\"\\\n") != std::string::npos)
        throw std::runtime_error("the blob path may hold no quote, backslash or line break: " + blob_name);
    src << "asm(\".section .rodata\\n.balign 16\\n.globl zelmo_web_blob\\nzelmo_web_blob:\\n.incbin \\\"" << blob_name
        << "\\\"\\n.byte 0\\n.previous\\n\");\n";
    src << "extern \"C\" const unsigned char zelmo_web_blob[];\n\n";
    src << "namespace zelmo::shell {\nnamespace {\nconstexpr embedded_file files[] = {\n";
    for (auto& e : entries) src << "    {" << cpp_string(e.key) << ", " << e.offset << ", " << e.size << "},\n";
    src << "};\nconstexpr std::string_view hashes[] = {\n";
    for (auto& h : hashes) src << "    " << cpp_string(h) << ",\n";
    if (hashes.empty()) src << "    \"\",\n";
    src << "};\nconstexpr std::string_view fetch_policy = " << cpp_string(fetch_policy(policy_file)) << ";\n";
    src << "}  // namespace\n\nconst embedded_table_data& program_web_files() {\n";
    src << "    static const embedded_table_data data{files, zelmo_web_blob, std::span<const std::string_view>(hashes, "
        << hashes.size() << "), fetch_policy};\n    return data;\n}\n}  // namespace zelmo::shell\n";
    if (!write_if_changed(index_path, src.str())) throw std::runtime_error("cannot write " + index_path.string());
    std::cout << "embed_web: " << entries.size() << " files, " << blob.size() << " bytes stored\n";
    return 0;
} catch (const std::exception& e) {
    std::cerr << "embed_web: " << e.what() << "\n";
    return 1;
}
