#include "shell/window/app_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "shell/content_policy.h"

namespace zelmo::window {
namespace {

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& files = *static_cast<const shell::embedded_files*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    auto file = uri && is_app_url(uri) ? files.serve(webkit_uri_scheme_request_get_path(request)) : std::nullopt;
    if (!file) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Fant ikke filen.");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto size = static_cast<gint64>(file->bytes.size());
    GBytes* bytes = g_bytes_new(file->bytes.data(), file->bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    std::string media_type = file->media_type.substr(0, file->media_type.find(';'));
    webkit_uri_scheme_response_set_content_type(response, media_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", file->media_type.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    if (shell::is_html_key(file->key))
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    shell::content_security_policy(files.script_hashes()).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

bool is_app_url(std::string_view uri) {
    const std::string origin(app_origin);
    return uri == origin || (uri.starts_with(origin) && uri.size() > origin.size() && uri[origin.size()] == '/');
}

void register_app_scheme(WebKitWebContext* context, const shell::embedded_files& files) {
    const std::string scheme(app_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request,
                                           const_cast<shell::embedded_files*>(&files), nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zelmo::window
