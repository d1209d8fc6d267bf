#pragma once
// The dialog service's dialogs as GTK dialogs over the window, shown without blocking the main loop.
//
// World: GTK main loop.
#include <gtk/gtk.h>

#include "shell/services/dialogs.h"

namespace zelmo::window {

class gtk_dialogs final : public shell::dialog_backend {
public:
    explicit gtk_dialogs(GtkWindow* parent = nullptr) : parent_(parent) {}
    void set_parent(GtkWindow* parent) { parent_ = parent; }

    void show_message(const shell::message_dialog& dialog, std::function<void(result<std::string>)> done) override;
    void show_save(const shell::save_dialog& dialog,
                   std::function<void(result<std::optional<std::string>>)> done) override;
    void show_prompt(const shell::prompt_dialog& dialog,
                     std::function<void(result<std::optional<std::string>>)> done) override;

private:
    GtkWindow* parent_;
};

}  // namespace zelmo::window
