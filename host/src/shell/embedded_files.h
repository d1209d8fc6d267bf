#pragma once
// The web application compiled into the program: every file of the web build as one brotli stream, found by its
// exact key ("/index.html", "/assets/index-xxxx.js"), decompressed anew on every request (a large one as it is sent).
//
// World: read-only, any thread.
#include <brotli/decode.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmo::shell {

struct embedded_file {
    std::string_view key;         // "/" + path inside the build folder, letter case as written
    std::size_t offset = 0;       // of the brotli stream within the blob
    std::size_t stored_size = 0;  // length of the brotli stream
};

// Plain data, as the build step generates it. `files` is sorted by key (byte order).
struct embedded_table_data {
    std::span<const embedded_file> files;
    const std::uint8_t* blob = nullptr;
    std::span<const std::string_view> script_hashes;  // "'sha256-<base64>'" per script file
    std::string_view fetch_policy;                    // the web build's fetch directives ("default-src ...; ...")
};

struct served_file {
    std::string key;
    std::vector<std::uint8_t> bytes;
    std::string media_type;
};

// One file's brotli stream, decompressed a piece at a time.
class embedded_reader {
public:
    embedded_reader(const std::uint8_t* stream, std::size_t size);

    // Fills `into` from its start with the file's next bytes and says how many; fewer than it holds only at the
    // file's end (0 once done). Nothing for a stream that does not decompress (found out only once reading reaches
    // the fault).
    std::optional<std::size_t> read(std::span<std::uint8_t> into);
    bool done() const { return done_; }

private:
    std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> state_;
    const std::uint8_t* next_in_;
    std::size_t left_;
    bool done_ = false;
    bool failed_ = false;
};

// A large file found for a request, to be sent while it is read.
struct opened_file {
    std::string key;
    std::string media_type;
    embedded_reader reader;
};

class embedded_files {
public:
    // Files stored in at least this many bytes are sent as they are read (open_large), not read whole first.
    static constexpr std::size_t large_stored_size = 1024 * 1024;

    explicit embedded_files(embedded_table_data data) : data_(data) {}

    // The file's plain bytes, or nothing for an unknown key or a stream that does not decompress.
    std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const;

    // Script hashes for an HTML key: the table's script hashes (no inline-script hashes are kept).
    std::span<const std::string_view> script_hashes() const { return data_.script_hashes; }
    // The content security policy sent with every HTML file.
    std::string content_policy() const;

    // Answers a request path (query and fragment already removed) with its fallbacks: a trailing "/" dropped,
    // percent-escapes decoded, then the path, path + ".html", path + "/index.html" and finally "index.html".
    std::optional<served_file> serve(std::string_view request_path) const;

    // The file serve() would answer with, as a reader, when it is a large one (a file whose stream turns out broken
    // is then cut off, not answered with the next fallback); nothing for any other answer.
    std::optional<opened_file> open_large(std::string_view request_path) const;
    // True when serve() would answer with a large file.
    bool serves_large(std::string_view request_path) const { return large_for(request_path).second != nullptr; }

    std::size_t size() const { return data_.files.size(); }

private:
    const embedded_file* find(std::string_view key) const;
    static std::vector<std::string> candidates(std::string_view request_path);
    // The key and entry of the first file found for the request, when that file is a large one.
    std::pair<std::string, const embedded_file*> large_for(std::string_view request_path) const;

    embedded_table_data data_;
};

// Percent-decodes a path; byte sequences that are not valid UTF-8 become U+FFFD.
std::string percent_decode_path(std::string_view path);

// A media type fitting the file name (extension compared without letter case).
std::string media_type_for(std::string_view key);

// The web application built into this program (defined by the generated index source).
const embedded_table_data& program_web_files();

}  // namespace zelmo::shell
