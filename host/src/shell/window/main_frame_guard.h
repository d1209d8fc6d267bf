#pragma once
// The main frame shows the app's own pages and nothing else. The navigation rule cannot tell the main frame from a
// sub-frame, and sub-frames do show previews of our origin; so the main frame's document is checked when its
// response comes: one whose address is not one of the app's pages (a preview under "/__preview/", a blob: address)
// is refused before it replaces the page, which stays as it was. Downloads are not documents and go on. A blank
// page (about:), which has no response, is left for the page before it in the history.
//
// World: GTK main loop.
#include <webkit2/webkit2.h>

namespace zelmo::window {

void guard_main_frame(WebKitWebView* view);

}  // namespace zelmo::window
