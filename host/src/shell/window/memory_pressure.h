#pragma once
// How much memory the page's web process keeps before WebKit gives some back.
//
// WebKit measures its web process every 30 seconds and, once the process passes a share of its memory limit, gives
// back what it can: above the conservative share its caches (pictures no page shows any more, fonts, styles) and its
// allocators' free pages, above the strict share more (decoded pictures, compiled script code). WebKitGTK's own limit
// is the machine's memory up to 3 GB, so a web process below a gigabyte never gives anything back: in a half-hour soak
// of the window that changed pages all along it grew from 154 to 187 MB and kept growing. The window's limit fits what
// the page needs (60 MB signed in, 100-150 MB after a while on the map and the lists): past 127 MB the caches are
// trimmed every half minute, past 192 MB more is released. There is no kill limit: WebKit never ends the web process
// for its size.
#include <webkit2/webkit2.h>

namespace zelmo::window {

// A web context on `data` whose web processes release memory above the window's limits.
WebKitWebContext* new_web_context(WebKitWebsiteDataManager* data);

}  // namespace zelmo::window
