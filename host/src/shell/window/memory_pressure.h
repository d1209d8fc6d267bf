#pragma once
// How much memory the page's web process keeps before WebKit gives some back.
//
// WebKit measures its web process at a set interval (30 seconds by default) and, once the process passes a share of
// its memory limit, gives back what it can: above the conservative share its caches (pictures no page shows any more,
// fonts, text widths, styles), above the strict share also the decoded pictures on the page and the script engine's
// compiled code, and collects garbage. WebKitGTK's own limit is the machine's memory up to 3 GB, so a web process
// below a gigabyte never gives anything back: in a half-hour soak of the window that changed pages all along it grew
// from 154 to 187 MB and kept growing, while idle it stayed flat.
//
// The window trims the caches once the process is past 128 MB (signed in and idle it needs about 60 MB, after a while
// on the map and the lists about 110 MB), looking every 10 seconds: trimming caches costs little, and a page that
// stays above that size (the 3D model) loses only caches it can fill again. The strict share stays at WebKit's
// half of the limit, 512 MB, so pages with large pictures or models are not made to decode and compile again every
// few seconds. There is no kill limit: WebKit never ends the web process for its size.
#include <webkit2/webkit2.h>

namespace zelmo::window {

// A web context on `data` whose web processes release memory above the window's limits.
WebKitWebContext* new_web_context(WebKitWebsiteDataManager* data);

}  // namespace zelmo::window
