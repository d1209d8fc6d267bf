#pragma once
// The desktop window: one frameless GTK window with a WebKitGTK web view showing the embedded page from the
// custom scheme "zelmo" (origin "zelmo://localhost", the same at every start, so the page's local storage lasts).
//
// Page -> host: the script message handler "zelmo" in an isolated world (see page_scripts.h), accepted only from
// our own origin in the top frame while it shows one of the app's pages (never a preview under "/__preview/");
// other calls are refused with the permission table's text. Host -> page:
// replies {id, ok, value|error} and events {event, payload} by evaluating window.__zelmoSeamDeliver(<json text>).
// The main frame never leaves the app's pages: other http(s) navigations and new windows go to the link opener, a
// preview or blob: document is refused before it replaces the page, and the app never starts in a sub-frame
// (main_frame_guard.h, page_scripts.h). The page's alert, confirm and prompt: script_dialogs.h.
//
// World: the GTK main loop (the process's main thread) owns everything here. emit() and the reply channels may
// be called from any thread; they cross to the main loop through one g_main_context_invoke each.
#include <functional>
#include <memory>
#include <string>

#include "base/events.h"
#include "base/result.h"
#include "shell/app_config.h"
#include "shell/embedded_files.h"
#include "shell/seam.h"
#include "shell/seam_wire.h"
#include "shell/services/dialogs.h"
#include "shell/services/window_operations.h"
#include "shell/window/app_scheme.h"

namespace zelmo::window {

struct window_state;

class window_transport final : public event_sink, public shell::window_controls {
public:
    // One message from the page; a larger call is answered with too_large_text() and not run.
    static constexpr std::size_t max_message_bytes = shell::max_call_bytes;
    static std::string too_large_text();

    // `data_dir`: where the web view keeps the page's storage (per user, lasting across runs).
    window_transport(const shell::application_config& config, const shell::embedded_files& files,
                     const shell::seam& seam, shell::event_listeners& listeners, std::string data_dir);
    ~window_transport() override;

    // Initialises GTK and opens the window; fails with a readable text when there is no display.
    status open();
    // Runs the main loop until the window is gone; the exit status (0, or 1 when the page could not start).
    int run();
    // The dialogs that the page's window.alert, window.confirm and window.prompt show, and the save dialog of its
    // downloads.
    void set_dialogs(shell::dialog_backend& dialogs);
    // Closes the window at once and ends run().
    void quit();

    void emit(std::string_view event, nlohmann::ordered_json payload) override;
    // Runs `work` on the main loop, after what was handed over before it; callable from any thread.
    void post(std::function<void()> work);

    bool is_maximized() override;
    void minimize() override;
    void toggle_maximize() override;
    void start_dragging() override;
    void request_close() override;
    void destroy() override;

    // The files the page holds for previews, served by the window's scheme ("plugin:preview|..." services).
    shell::preview_files& previews();

    // Tests: evaluates `script` in the page's own world; answers the result as JSON text (or the script's error).
    void evaluate(const std::string& script, std::function<void(result<std::string>)> done);
    void* gtk_window() const;  // GtkWindow*

    static bool is_app_origin(std::string_view origin) { return origin == app_origin; }

private:
    std::unique_ptr<window_state> state_;
};

// The web view's data folder of this program: <user data dir>/<identifier>/webview.
std::string default_data_dir(const shell::application_config& config);

}  // namespace zelmo::window
