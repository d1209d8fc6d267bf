#include "shell/window/gtk_dialogs.h"

#include <filesystem>

namespace zelmo::window {
namespace {

template <class F>
void on_response(GtkWidget* dialog, F handler) {
    auto* boxed = new F(std::move(handler));
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
            (*static_cast<F*>(data))(GTK_WIDGET(d), response);
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        boxed, [](gpointer data, GClosure*) { delete static_cast<F*>(data); }, GConnectFlags(0));
}

GtkMessageType message_type(const std::string& kind) {
    if (kind == "warning") return GTK_MESSAGE_WARNING;
    if (kind == "error") return GTK_MESSAGE_ERROR;
    return GTK_MESSAGE_INFO;
}

}  // namespace

void gtk_dialogs::show_message(const shell::message_dialog& d, std::function<void(result<std::string>)> done) {
    GtkWidget* dialog =
        gtk_message_dialog_new(parent_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               message_type(d.kind), GTK_BUTTONS_NONE, "%s", d.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), d.title.empty() ? "ZELMO Intern" : d.title.c_str());
    if (d.cancel_label) gtk_dialog_add_button(GTK_DIALOG(dialog), d.cancel_label->c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), d.ok_label.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    on_response(dialog, [ok = d.ok_label, cancel = d.cancel_label, done = std::move(done)](GtkWidget*, gint response) {
        // Dismissing the dialog (Escape, the window's close) counts as the cancel button where there is one.
        done(response == GTK_RESPONSE_OK || !cancel ? ok : *cancel);
    });
    gtk_widget_show_all(dialog);
}

void gtk_dialogs::show_prompt(const shell::prompt_dialog& d,
                              std::function<void(result<std::optional<std::string>>)> done) {
    GtkWidget* dialog =
        gtk_message_dialog_new(parent_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", d.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), d.title.empty() ? "ZELMO Intern" : d.title.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), d.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), d.ok_label.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), d.default_text.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);  // Enter answers OK
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry);
    on_response(dialog, [entry, done = std::move(done)](GtkWidget*, gint response) {
        if (response != GTK_RESPONSE_OK) return done(std::optional<std::string>{});
        done(std::optional<std::string>(gtk_entry_get_text(GTK_ENTRY(entry))));
    });
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(entry);
}

void gtk_dialogs::show_save(const shell::save_dialog& d, std::function<void(result<std::optional<std::string>>)> done) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(d.title.empty() ? "Lagre fil" : d.title.c_str(), parent_,
                                                    GTK_FILE_CHOOSER_ACTION_SAVE, "_Avbryt", GTK_RESPONSE_CANCEL,
                                                    "_Lagre", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!d.default_path.empty()) {
        std::filesystem::path p(d.default_path);
        if (p.is_absolute() && p.has_parent_path())
            gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
    }
    for (const auto& f : d.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
    on_response(dialog, [done = std::move(done)](GtkWidget* w, gint response) {
        if (response != GTK_RESPONSE_ACCEPT) return done(std::optional<std::string>{});
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(w));
        std::optional<std::string> path;
        if (name) path = std::string(name);
        g_free(name);
        done(std::move(path));
    });
    gtk_widget_show_all(dialog);
}

}  // namespace zelmo::window
