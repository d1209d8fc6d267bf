#include "shell/window/pdf_viewer.h"

namespace zelmo::window {

// The viewer announces itself with the event "webviewerloaded" (on its parent's document, or on its own where the
// parent is of another origin) just before it starts, for its embedder to set its options; with its stored
// preferences off, none of them turns the scripts back on.
const std::string_view pdf_viewer_script = R"JS((() => {
  document.addEventListener('webviewerloaded', (event) => {
    let options;
    try { options = event.detail && event.detail.source && event.detail.source.PDFViewerApplicationOptions; }
    catch { return; }
    if (!options || typeof options.set !== 'function') return;
    options.set('disablePreferences', true);
    options.set('enableScripting', false);
  }, true);
})();)JS";

namespace {

gboolean drop_print_request(WebKitWebView*, WebKitPrintOperation*, gpointer) {
    return TRUE;  // taken care of: no dialog, nothing printed
}

}  // namespace

void drop_print_requests(WebKitWebView* view) {
    g_signal_connect(view, "print", G_CALLBACK(drop_print_request), nullptr);
}

}  // namespace zelmo::window
