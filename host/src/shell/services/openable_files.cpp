#include "shell/services/openable_files.h"

#include <gio/gio.h>
#include <magic.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace zelmo::shell {
namespace {

constexpr std::string_view document_types[] = {
    "application/pdf",
    "text/plain",
    "text/csv",
    "application/vnd.oasis.opendocument.text",
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.oasis.opendocument.presentation",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "application/vnd.openxmlformats-officedocument.presentationml.presentation",
    "application/msword",
    "application/vnd.ms-excel",
    "application/vnd.ms-powerpoint",
    "image/png",
    "image/jpeg",
    "image/gif",
    "image/webp",
    "image/bmp",
    "image/tiff",
};

bool is_document_type(std::string_view type) {
    return std::find(std::begin(document_types), std::end(document_types), type) != std::end(document_types);
}

// The name and the contents tell of the same kind of file (CSV reads as plain text to libmagic).
bool same_kind(std::string_view by_name, std::string_view by_contents) {
    return by_name == by_contents || (by_name.starts_with("text/") && by_contents.starts_with("text/"));
}

}  // namespace

std::string type_by_name(const std::string& path) {
    gboolean uncertain = FALSE;
    gchar* content_type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
    gchar* mime = content_type ? g_content_type_get_mime_type(content_type) : nullptr;
    std::string type = mime && !uncertain ? mime : "application/octet-stream";
    g_free(mime);
    g_free(content_type);
    return type;
}

std::string type_by_contents(const std::string& path) {
    std::unique_ptr<magic_set, decltype(&magic_close)> cookie(magic_open(MAGIC_MIME_TYPE), &magic_close);
    if (!cookie || magic_load(cookie.get(), nullptr) != 0) return "";
    const char* type = magic_file(cookie.get(), path.c_str());
    return type ? type : "";
}

bool opens_as_document(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto by_name = type_by_name(path);
    const auto by_contents = type_by_contents(path);
    return is_document_type(by_name) && is_document_type(by_contents) && same_kind(by_name, by_contents);
}

}  // namespace zelmo::shell
