#pragma once
// Downloads the page starts (a link with `download`, a blob or data address) go through the save dialog: it opens
// in the download folder with the suggested name, and the file is written only where the user chose (WebKit writes
// a ".wkdownload" file beside it and renames it when complete). A cancelled dialog writes nothing.
//
// World: GTK main loop.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "shell/services/dialogs.h"

namespace zelmo::window {

// The suggested name without any folder part ('/' or '\\'), without control characters; "nedlasting" when nothing
// usable is left.
std::string clean_download_name(std::string_view suggested);

// Takes the downloads of `view` in `context`. `dialogs` answers the dialogs at the time of each download (none:
// the download is cancelled).
void route_downloads(WebKitWebContext* context, WebKitWebView* view, std::function<shell::dialog_backend*()> dialogs);

}  // namespace zelmo::window
