#pragma once
// PDF documents and print requests in the window.
//
// The web view shows a PDF with its built-in viewer (PDF.js, in a frame of its own inside the document's frame),
// which by default runs the document's own scripts: an opening script that never ends holds the page's whole web
// process, frames and all, and one that calls print() opens the print dialog with no click. The viewer is started
// with the document's scripts off; it still shows the pages, links and forms.
//
// The program prints nothing: a print request (a PDF's print action, or window.print() in any frame) opens no
// dialog and is dropped.
//
// World: GTK main loop.
#include <webkit2/webkit2.h>

#include <string_view>

namespace zelmo::window {

// Every frame, page world, before the viewer's own scripts start.
extern const std::string_view pdf_viewer_script;

void drop_print_requests(WebKitWebView* view);

}  // namespace zelmo::window
