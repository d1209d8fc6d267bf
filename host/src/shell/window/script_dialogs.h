#pragma once
// The page's window.alert, window.confirm and window.prompt, shown through the dialog service, for the app's own
// page only.
//
// The page script of the top frame announces each of these calls (its kind and its message) through the relay
// just before making it. A dialog that no announcement matches is refused without being shown: one from a PDF's
// own script in a preview frame (the web view's PDF viewer runs the document's scripts), or from any other frame.
// A refused alert returns, a refused confirm answers false and a refused prompt null. Shown, an alert returns at
// once, while confirm and prompt wait for the answer (a cancelled prompt gives null).
//
// World: GTK main loop.
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "shell/services/dialogs.h"

namespace zelmo::window {

inline constexpr const char* confirm_ok_label = "OK";
inline constexpr std::string_view confirm_cancel_label = "Avbryt";

class script_dialogs {
public:
    // `title`: every dialog's title. `backend`: the dialog service, or null while there is none (the web view then
    // shows its own dialog for an announced call).
    script_dialogs(std::string title, std::function<shell::dialog_backend*()> backend);

    // The page is about to ask for a dialog of `kind` ("alert", "confirm" or "prompt") with `message`.
    void announce(std::string_view kind, std::string message);
    // A new page is loading: announcements of the one before (a dialog dropped as it unloaded) end with it.
    void forget_announcements() { announced_.clear(); }
    // The web view's "script-dialog" signal; true when it was taken care of (shown or refused).
    bool handle(WebKitScriptDialog* dialog);

    // Announcements kept for dialogs that did not come (the web view drops dialogs while a page unloads).
    static constexpr std::size_t max_announced = 32;

private:
    struct announced_dialog {
        WebKitScriptDialogType type;
        std::string message;
    };
    // Takes the oldest announcement that matches, with the ones before it that never came.
    bool take_announcement(WebKitScriptDialogType type, std::string_view message);
    void show_prompt(shell::dialog_backend& backend, WebKitScriptDialog* dialog);
    void show_message(shell::dialog_backend& backend, WebKitScriptDialog* dialog);

    std::string title_;
    std::function<shell::dialog_backend*()> backend_;
    std::deque<announced_dialog> announced_;
};

}  // namespace zelmo::window
