#include "shell/embedded_files.h"

#include "base/utf8_text.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace zelmo::shell {
namespace {

std::optional<std::vector<std::uint8_t>> decompress(const std::uint8_t* stream, std::size_t size) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(size);
    std::array<std::uint8_t, embedded_files::decompress_step> chunk{};
    const std::uint8_t* next_in = stream;
    std::size_t left = 0, consumed = 0;
    for (;;) {
        if (left == 0 && consumed < size) {
            left = std::min(embedded_files::decompress_step, size - consumed);
            consumed += left;
        }
        std::uint8_t* next_out = chunk.data();
        std::size_t avail_out = chunk.size();
        auto rc = BrotliDecoderDecompressStream(state.get(), &left, &next_in, &avail_out, &next_out, nullptr);
        out.insert(out.end(), chunk.data(), next_out);
        if (rc == BROTLI_DECODER_RESULT_SUCCESS) {
            if (left != 0 || consumed != size) return std::nullopt;  // trailing bytes after the stream
            return out;
        }
        if (rc == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
        if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && left == 0 && consumed == size) return std::nullopt;
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percent_decode_path(std::string_view path) {
    std::string raw;
    raw.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            int hi = hex_value(path[i + 1]), lo = hex_value(path[i + 2]);
            if (hi >= 0 && lo >= 0) {
                raw.push_back(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        raw.push_back(path[i]);
    }
    return repair_utf8(raw);
}

std::string media_type_for(std::string_view key) {
    auto dot = key.rfind('.');
    auto slash = key.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string ext(key.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static constexpr std::pair<std::string_view, std::string_view> types[] = {
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
        {"webp", "image/webp"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"txt", "text/plain; charset=utf-8"},
        {"obj", "model/obj"},
        {"zip", "application/zip"},
        {"pdf", "application/pdf"},
        {"wasm", "application/wasm"},
        {"xml", "application/xml"},
        {"md", "text/markdown; charset=utf-8"},
    };
    for (auto& [e, t] : types)
        if (e == ext) return std::string(t);
    return "application/octet-stream";
}

std::optional<std::vector<std::uint8_t>> embedded_files::lookup(std::string_view key) const {
    auto it = std::lower_bound(data_.files.begin(), data_.files.end(), key,
                               [](const embedded_file& f, std::string_view k) { return f.key < k; });
    if (it == data_.files.end() || it->key != key) return std::nullopt;
    return decompress(data_.blob + it->offset, it->stored_size);
}

std::optional<served_file> embedded_files::serve(std::string_view request_path) const {
    if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
    std::string path = percent_decode_path(request_path);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);

    const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
    for (const auto& key : candidates) {
        if (auto bytes = lookup(key)) return served_file{key, std::move(*bytes), media_type_for(key)};
    }
    return std::nullopt;
}

}  // namespace zelmo::shell
