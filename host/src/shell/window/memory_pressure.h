#pragma once
// How much memory the page's web process keeps before WebKit gives some back.
//
// WebKit measures its web process every 30 seconds and, once the process passes a share of its memory limit, gives
// back what it can: above the conservative share (a third) its caches (pictures no page shows any more, fonts, text
// widths, styles), above the strict share (a half) also the decoded pictures on the page, style and font data of the
// document and the script engine's compiled code, and collects garbage. WebKitGTK's own limit is the machine's memory
// up to 3 GB, so a web process below a gigabyte never gives anything back: in a half-hour soak of the window that
// changed pages all along it grew from 154 to 187 MB and kept growing, while idle it stayed flat. Trimming the caches
// alone lowered it by about 40 MB but it still grew; what kept growing is given back by the strict release.
//
// The window's limit of 384 MB fits what the page needs (about 60 MB signed in and idle, 100-130 MB after a while on
// the map and the lists): caches are trimmed past 127 MB, the strict release comes past 192 MB. There is no kill
// limit: WebKit never ends the web process for its size.
#include <webkit2/webkit2.h>

namespace zelmo::window {

// A web context on `data` whose web processes release memory above the window's limits.
WebKitWebContext* new_web_context(WebKitWebsiteDataManager* data);

}  // namespace zelmo::window
