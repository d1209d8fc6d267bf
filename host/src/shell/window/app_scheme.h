#pragma once
// The page's own origin: the scheme "zelmo" registered with the web context, secure and CORS-enabled, answered
// from the embedded files (with their fallbacks) and carrying the content security policy on every HTML file, and
// the page's held previews under "/__preview/".
// Its origin, "zelmo://localhost", is the same at every start.
//
// World: GTK main loop.
#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/embedded_files.h"
#include "shell/services/preview_files.h"

namespace zelmo::window {

inline constexpr std::string_view app_scheme = "zelmo";
inline constexpr std::string_view app_origin = "zelmo://localhost";

// True for "zelmo://localhost" and every address below it.
bool is_app_url(std::string_view uri);
// True for the app's own pages: every address below our origin but the previews under "/__preview/".
bool is_app_page_url(std::string_view uri);

void register_app_scheme(WebKitWebContext* context, const shell::embedded_files& files,
                         const shell::preview_files& previews);

}  // namespace zelmo::window
