#include "shell/window/app_scheme.h"

#include <libsoup/soup.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "shell/content_policy.h"

namespace zelmo::window {
namespace {

struct scheme_sources {
    const shell::embedded_files& files;
    const shell::preview_files& previews;
};

void finish_not_found(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Fant ikke filen.");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// Answers `bytes` (taken over) as `media_type`, never sniffed as anything else, with `extra` headers.
void finish_with(WebKitURISchemeRequest* request, GBytes* bytes, const std::string& media_type,
                 std::initializer_list<std::pair<const char*, std::string>> extra) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    const std::string bare_type = media_type.substr(0, media_type.find(';'));
    webkit_uri_scheme_response_set_content_type(response, bare_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", media_type.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : extra) soup_message_headers_append(headers, name, value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// A held preview, never cached; its bytes stay alive until the web view has read them.
void serve_preview(WebKitURISchemeRequest* request, const shell::preview_file& file) {
    const auto& held = file.bytes;
    GBytes* bytes = g_bytes_new_with_free_func(
        held->data(), held->size(), [](gpointer p) { delete static_cast<std::shared_ptr<const std::string>*>(p); },
        new std::shared_ptr<const std::string>(held));
    finish_with(request, bytes, file.media_type, {{"Cache-Control", "no-store"}});
}

// A file of the page: its bytes handed to the web view as they are, without a copy.
void finish_served(WebKitURISchemeRequest* request, const shell::embedded_files& files,
                   std::optional<shell::served_file> file) {
    if (!file) return finish_not_found(request);
    auto* held = new std::vector<std::uint8_t>(std::move(file->bytes));
    GBytes* bytes = g_bytes_new_with_free_func(
        held->data(), held->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, held);
    if (shell::is_html_key(file->key))
        finish_with(request, bytes, file->media_type, {{"Content-Security-Policy", files.content_policy()}});
    else
        finish_with(request, bytes, file->media_type, {});
}

// A large file (the 3D model, 50 MB) is decompressed on a worker thread: on this one it would stop the window's
// painting meanwhile. The answer is given back here, where the request was made.
struct large_read {
    const shell::embedded_files& files;
    std::string path;
    std::optional<shell::served_file> file;
};

void serve_large(WebKitURISchemeRequest* request, const shell::embedded_files& files, std::string path) {
    GTask* task = g_task_new(
        nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* request = static_cast<WebKitURISchemeRequest*>(data);
            auto* read = static_cast<large_read*>(g_task_get_task_data(G_TASK(result)));
            finish_served(request, read->files, std::move(read->file));
            g_object_unref(request);
        },
        g_object_ref(request));
    g_task_set_task_data(task, new large_read{files, std::move(path), std::nullopt},
                         [](gpointer p) { delete static_cast<large_read*>(p); });
    g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
        auto* read = static_cast<large_read*>(data);
        read->file = read->files.serve(read->path);
        g_task_return_boolean(task, TRUE);
    });
    g_object_unref(task);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& sources = *static_cast<const scheme_sources*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!uri || !is_app_url(uri)) return finish_not_found(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (std::string_view(path ? path : "").starts_with(shell::preview_files::path_prefix)) {
        auto preview = sources.previews.find(path);
        return preview ? serve_preview(request, *preview) : finish_not_found(request);
    }
    if (sources.files.serves_large(path)) return serve_large(request, sources.files, path);
    finish_served(request, sources.files, sources.files.serve(path));
}

}  // namespace

bool is_app_url(std::string_view uri) {
    const std::string origin(app_origin);
    return uri == origin || (uri.starts_with(origin) && uri.size() > origin.size() && uri[origin.size()] == '/');
}

bool is_app_page_url(std::string_view uri) {
    return is_app_url(uri) && !uri.substr(app_origin.size()).starts_with(shell::preview_files::path_prefix);
}

void register_app_scheme(WebKitWebContext* context, const shell::embedded_files& files,
                         const shell::preview_files& previews) {
    const std::string scheme(app_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request,
                                           new scheme_sources{files, previews},
                                           [](gpointer p) { delete static_cast<scheme_sources*>(p); });
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zelmo::window
