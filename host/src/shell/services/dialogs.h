#pragma once
// "plugin:dialog|message" and "plugin:dialog|save". The dialogs themselves come from a backend: GTK in the
// window, none in serve mode (where the page uses the browser's alert, confirm and download instead).
//
//   plugin:dialog|message  {message, title?, kind?: "info"|"warning"|"error", okLabel?, cancelLabel?}
//                          -> the label of the button chosen (okLabel, default "Ok"; cancelLabel when the
//                             dialog is dismissed and has one)
//   plugin:dialog|save     {title?, defaultPath?, filters?: [{name, extensions: [..]}]}
//                          -> the chosen path, or null when cancelled; the path is admitted for plugin:fs|write_file
//
// World: the backend is called on the main thread and answers through its callback, later, on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/plugin_registry.h"
#include "shell/services/file_writes.h"

namespace zelmo::shell {

struct message_dialog {
    std::string title;
    std::string message;
    std::string kind = "info";
    std::string ok_label = "Ok";
    std::optional<std::string> cancel_label;  // a second button only when set
};

// A question with a line of text to answer (the page's window.prompt).
struct prompt_dialog {
    std::string title;
    std::string message;
    std::string default_text;
    std::string ok_label = "OK";
    std::string cancel_label = "Avbryt";
};

struct file_filter {
    std::string name;
    std::vector<std::string> extensions;
};

struct save_dialog {
    std::string title;
    std::string default_path;
    std::vector<file_filter> filters;
};

class dialog_backend {
public:
    virtual ~dialog_backend() = default;
    // Answers the chosen label.
    virtual void show_message(const message_dialog& dialog, std::function<void(result<std::string>)> done) = 0;
    // Answers the chosen absolute path, or nothing when the user cancelled.
    virtual void show_save(const save_dialog& dialog, std::function<void(result<std::optional<std::string>>)> done) = 0;
    // Answers the text entered, or nothing when the user cancelled.
    virtual void show_prompt(const prompt_dialog& dialog,
                             std::function<void(result<std::optional<std::string>>)> done) = 0;
};

// Serve mode: there is no native dialog; every call fails with `dialogs_unavailable_text`.
class no_dialogs final : public dialog_backend {
public:
    void show_message(const message_dialog&, std::function<void(result<std::string>)> done) override;
    void show_save(const save_dialog&, std::function<void(result<std::optional<std::string>>)> done) override;
    void show_prompt(const prompt_dialog&, std::function<void(result<std::optional<std::string>>)> done) override;
};

inline constexpr std::string_view dialogs_unavailable_text = "Dialogvinduer finnes bare i skrivebordsprogrammet.";

void register_dialog_services(plugin_registry& registry, dialog_backend& backend, file_scope& scope);

}  // namespace zelmo::shell
