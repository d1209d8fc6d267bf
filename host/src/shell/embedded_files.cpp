#include "shell/embedded_files.h"

#include "base/utf8_text.h"
#include "shell/content_policy.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace zelmo::shell {
namespace {

std::optional<std::vector<std::uint8_t>> decompress(const std::uint8_t* stream, std::size_t size) {
    embedded_reader reader(stream, size);
    std::vector<std::uint8_t> out;
    out.reserve(size * 4);
    std::vector<std::uint8_t> piece(256 * 1024);
    while (!reader.done()) {
        auto n = reader.read(piece);
        if (!n) return std::nullopt;
        out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(*n));
    }
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

embedded_reader::embedded_reader(const std::uint8_t* stream, std::size_t size)
    : state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance), next_in_(stream),
      left_(size) {}

std::optional<std::size_t> embedded_reader::read(std::span<std::uint8_t> into) {
    if (failed_ || (!done_ && !state_)) return std::nullopt;
    if (done_) return 0;
    std::uint8_t* next_out = into.data();
    std::size_t avail_out = into.size();
    while (!done_ && avail_out > 0) {
        auto rc = BrotliDecoderDecompressStream(state_.get(), &left_, &next_in_, &avail_out, &next_out, nullptr);
        if (rc == BROTLI_DECODER_RESULT_SUCCESS) {
            done_ = true;
            failed_ = left_ != 0;  // trailing bytes after the stream
        } else if (rc == BROTLI_DECODER_RESULT_ERROR || rc == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            failed_ = true;  // a broken or cut stream: all of it was given at once
        }
        if (failed_) return std::nullopt;
    }
    if (done_) state_.reset();  // the decoder's window (megabytes for a large file) goes at once
    return static_cast<std::size_t>(next_out - into.data());
}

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
        {"gz", "application/gzip"},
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
    const embedded_file* file = find(key);
    if (!file) return std::nullopt;
    return decompress(data_.blob + file->offset, file->stored_size);
}

const embedded_file* embedded_files::find(std::string_view key) const {
    auto it = std::lower_bound(data_.files.begin(), data_.files.end(), key,
                               [](const embedded_file& f, std::string_view k) { return f.key < k; });
    return it == data_.files.end() || it->key != key ? nullptr : &*it;
}

std::vector<std::string> embedded_files::candidates(std::string_view request_path) {
    if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
    std::string path = percent_decode_path(request_path);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);
    return {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
}

std::string embedded_files::content_policy() const {
    return content_security_policy(data_.script_hashes, data_.fetch_policy);
}

std::optional<served_file> embedded_files::serve(std::string_view request_path) const {
    for (const auto& key : candidates(request_path)) {
        if (auto bytes = lookup(key)) return served_file{key, std::move(*bytes), media_type_for(key)};
    }
    return std::nullopt;
}

std::pair<std::string, const embedded_file*> embedded_files::large_for(std::string_view request_path) const {
    for (auto& key : candidates(request_path)) {
        const embedded_file* file = find(key);
        if (!file) continue;
        if (file->stored_size < large_stored_size) break;
        return {std::move(key), file};
    }
    return {};
}

std::optional<opened_file> embedded_files::open_large(std::string_view request_path) const {
    auto [key, file] = large_for(request_path);
    if (!file) return std::nullopt;
    std::string media_type = media_type_for(key);
    return opened_file{std::move(key), std::move(media_type),
                       embedded_reader(data_.blob + file->offset, file->stored_size)};
}

}  // namespace zelmo::shell
