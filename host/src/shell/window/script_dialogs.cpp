#include "shell/window/script_dialogs.h"

#include <optional>
#include <utility>

namespace zelmo::window {
namespace {

std::optional<WebKitScriptDialogType> dialog_type(std::string_view kind) {
    if (kind == "alert") return WEBKIT_SCRIPT_DIALOG_ALERT;
    if (kind == "confirm") return WEBKIT_SCRIPT_DIALOG_CONFIRM;
    if (kind == "prompt") return WEBKIT_SCRIPT_DIALOG_PROMPT;
    return std::nullopt;
}

}  // namespace

script_dialogs::script_dialogs(std::string title, std::function<shell::dialog_backend*()> backend)
    : title_(std::move(title)), backend_(std::move(backend)) {}

void script_dialogs::announce(std::string_view kind, std::string message) {
    auto type = dialog_type(kind);
    if (!type) return;
    if (announced_.size() == max_announced) announced_.pop_front();
    announced_.push_back({*type, std::move(message)});
}

bool script_dialogs::take_announcement(WebKitScriptDialogType type, std::string_view message) {
    for (auto it = announced_.begin(); it != announced_.end(); ++it) {
        if (it->type != type || it->message != message) continue;
        announced_.erase(announced_.begin(), it + 1);
        return true;
    }
    return false;
}

bool script_dialogs::handle(WebKitScriptDialog* dialog) {
    auto type = webkit_script_dialog_get_dialog_type(dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM &&
        type != WEBKIT_SCRIPT_DIALOG_PROMPT)
        return false;
    const char* message = webkit_script_dialog_get_message(dialog);
    if (!take_announcement(type, message ? message : "")) return true;  // refused: closes with its default answer
    auto* backend = backend_();
    if (!backend) return false;
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT)
        show_prompt(*backend, dialog);
    else
        show_message(*backend, dialog);
    return true;
}

void script_dialogs::show_prompt(shell::dialog_backend& backend, WebKitScriptDialog* dialog) {
    shell::prompt_dialog prompt;
    prompt.title = title_;
    prompt.message = webkit_script_dialog_get_message(dialog);
    prompt.default_text = webkit_script_dialog_prompt_get_default_text(dialog);
    prompt.ok_label = confirm_ok_label;
    prompt.cancel_label = std::string(confirm_cancel_label);
    webkit_script_dialog_ref(dialog);
    backend.show_prompt(prompt, [dialog](result<std::optional<std::string>> text) {
        if (text.ok() && text.value()) webkit_script_dialog_prompt_set_text(dialog, text.value()->c_str());
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
    });
}

void script_dialogs::show_message(shell::dialog_backend& backend, WebKitScriptDialog* dialog) {
    shell::message_dialog message;
    message.title = title_;
    message.message = webkit_script_dialog_get_message(dialog);
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_ALERT) {
        backend.show_message(message, [](result<std::string>) {});
        return;  // not kept: the page's alert() returns now
    }
    message.ok_label = confirm_ok_label;
    message.cancel_label = std::string(confirm_cancel_label);
    webkit_script_dialog_ref(dialog);
    backend.show_message(message, [dialog](result<std::string> chosen) {
        webkit_script_dialog_confirm_set_confirmed(dialog, chosen.ok() && chosen.value() == confirm_ok_label);
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
    });
}

}  // namespace zelmo::window
