#pragma once
// Files the page hands over to be shown in a frame, served by the window's own scheme under
// zelmo://localhost/__preview/<token>. The window's PDF viewer opens a PDF only from an address the web view loads
// itself, never from a blob: or data: address, so a preview of fetched bytes goes this way in the window.
//
// Only PDF and plain text are taken: anything the web view would run as a page of our own origin (HTML, SVG) is
// refused. The store is bounded: at most `max_files` files and `max_total_bytes` bytes, the oldest dropped first.
//
// World: any thread (one lock).
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/plugin_registry.h"

namespace zelmo::shell {

struct preview_file {
    std::string media_type;  // as sent with the file, e.g. "application/pdf"
    std::shared_ptr<const std::string> bytes;
};

class preview_files {
public:
    static constexpr std::size_t max_files = 8;
    static constexpr std::size_t max_total_bytes = 128 * 1024 * 1024;
    static constexpr std::string_view path_prefix = "/__preview/";

    // `origin`: the origin the files are served under, e.g. "zelmo://localhost".
    explicit preview_files(std::string origin) : origin_(std::move(origin)) {}

    // Keeps `bytes` and answers the address that serves them (origin + "/__preview/<token>").
    result<std::string> hold(std::string bytes, std::string_view media_type);
    // Adds `bytes` to the end of the held file at `url` (a file larger than one call is sent in parts).
    status append(std::string_view url, std::string_view bytes);
    // Forgets the file at `url`; false when it was not (or no longer) held.
    bool release(std::string_view url);
    // The file for a request path ("/__preview/<token>").
    std::optional<preview_file> find(std::string_view path) const;
    std::size_t count() const;

private:
    struct entry {
        std::string token;
        preview_file file;
    };
    const std::string origin_;
    std::deque<entry>::iterator held_entry(std::string_view url);  // under the lock; end() when not held
    mutable std::mutex mutex_;
    std::deque<entry> held_;  // oldest first
    std::size_t total_bytes_ = 0;
};

// "plugin:preview|hold" {base64, mimeType} -> the address; "plugin:preview|append" {url, base64} -> null;
// "plugin:preview|release" {url} -> null.
void register_preview_services(plugin_registry& registry, preview_files& store);

}  // namespace zelmo::shell
