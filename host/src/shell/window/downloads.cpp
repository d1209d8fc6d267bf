#include "shell/window/downloads.h"

#include <iostream>
#include <memory>

namespace zelmo::window {
namespace {

struct download_route {
    WebKitWebView* view;
    std::function<shell::dialog_backend*()> dialogs;
};

std::string download_folder() {
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return folder ? folder : g_get_home_dir();
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto* route = static_cast<download_route*>(data);
    shell::dialog_backend* dialogs = route->dialogs();
    if (!dialogs) {
        webkit_download_cancel(download);
        return TRUE;
    }
    shell::save_dialog save;
    save.default_path = download_folder() + "/" + clean_download_name(suggested ? suggested : "");
    g_object_ref(download);
    dialogs->show_save(save, [download](result<std::optional<std::string>> chosen) {
        if (chosen.ok() && chosen.value()) {
            webkit_download_set_allow_overwrite(download, TRUE);  // the save dialog has asked about replacing
            webkit_download_set_destination(download, chosen.value()->c_str());
        } else {
            webkit_download_cancel(download);
        }
        g_object_unref(download);
    });
    return TRUE;  // answered later, when the dialog closes
}

// A download that fails after the user chose its place is reported in a dialog; a cancelled one is not.
void on_failed(WebKitDownload* download, GError* error, gpointer data) {
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
    const char* destination = webkit_download_get_destination(download);
    std::string path = destination ? destination : "";
    if (path.starts_with("file://")) {
        gchar* local = g_filename_from_uri(path.c_str(), nullptr, nullptr);
        if (local) path = local;
        g_free(local);
    }
    std::cerr << "zelmo-intern: nedlastingen mislyktes (" << path << "): " << error->message << "\n";
    auto* route = static_cast<download_route*>(data);
    shell::dialog_backend* dialogs = route->dialogs();
    if (!dialogs) return;
    shell::message_dialog message;
    message.title = "Nedlastingen mislyktes";
    message.message =
        (path.empty() ? std::string("Filen kunne ikke lagres.") : "Filen kunne ikke lagres som " + path + ".") +
        "\n\n" + error->message;
    message.kind = "error";
    dialogs->show_message(message, [](result<std::string>) {});
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto* route = static_cast<download_route*>(data);
    if (webkit_download_get_web_view(download) != route->view) {
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), route);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), route);
}

}  // namespace

std::string clean_download_name(std::string_view suggested) {
    auto cut = suggested.find_last_of("/\\");
    if (cut != std::string_view::npos) suggested.remove_prefix(cut + 1);
    std::string name;
    for (unsigned char c : suggested)
        if (c >= 0x20 && c != 0x7f) name += static_cast<char>(c);
    if (name.empty() || name == "." || name == "..") return "nedlasting";
    return name;
}

void route_downloads(WebKitWebContext* context, WebKitWebView* view, std::function<shell::dialog_backend*()> dialogs) {
    auto* route = new download_route{view, std::move(dialogs)};
    g_signal_connect_data(
        context, "download-started", G_CALLBACK(on_download_started), route,
        [](gpointer data, GClosure*) { delete static_cast<download_route*>(data); }, GConnectFlags(0));
}

}  // namespace zelmo::window
