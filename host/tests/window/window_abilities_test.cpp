// The window's browser abilities under a virtual display, each proven by a probe of a small page (ability_page/):
// downloads through the save dialog, window.prompt, mail and phone links, the clipboard, WebGL, a WebSocket to
// loopback and a PDF from a blob address.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shell/app_config.h"
#include "shell/core_services.h"
#include "shell/embedded_files.h"
#include "shell/permissions.h"
#include "shell/seam.h"
#include "shell/services/link_opener.h"
#include "shell/services/preview_files.h"
#include "shell/window/downloads.h"
#include "shell/window/gtk_dialogs.h"
#include "shell/window/window_transport.h"
#include "support/fixture_table.h"
#include "support/temp_dir.h"
#include "window/window_harness.h"

namespace zelmo::window {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using test::find_dialog;
using test::pump_for;
using test::pump_until;
namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

zelmo::test::fixture_table& ability_page() {
    static zelmo::test::fixture_table table({
        {"/index.html", read_text(fs::path(ZELMO_ABILITY_PAGE_DIR) / "index.html")},
        {"/probes.js", read_text(fs::path(ZELMO_ABILITY_PAGE_DIR) / "probes.js")},
        {"/red_square.pdf", read_text(fs::path(ZELMO_ABILITY_PAGE_DIR) / "red_square.pdf")},
    });
    return table;
}

// The window with the probe page, the program's GTK dialogs over it and a recording link opener.
class ability_window {
public:
    explicit ability_window(const fs::path& data_dir)
        : config_(*shell::assemble_config()), files_(ability_page().data()), seam_(registry_, nullptr) {
        shell::register_app_services(registry_, config_);
        shell::register_link_opener(registry_, shell::program_grants(), links);
        shell::install_permission_gate(registry_, shell::program_grants(), &window_transport::is_app_origin);
        transport = std::make_unique<window_transport>(config_, files_, seam_, listeners_, data_dir.string());
        shell::register_preview_services(registry_, transport->previews());
        transport->set_dialogs(dialogs);
        auto opened = transport->open();
        if (!opened) throw std::runtime_error(opened.error_message());
        dialogs.set_parent(GTK_WINDOW(transport->gtk_window()));
    }

    json eval(const std::string& body) { return test::eval_in(*transport, body); }
    bool wait_for(const std::string& expression, const json& expected, std::chrono::milliseconds limit = 20s) {
        return test::wait_in(*transport, expression, expected, limit);
    }

    // Clicks the middle of the page element `selector` with the pointer, as a user does.
    void click(const std::string& selector) {
        auto rect = eval("const r = document.querySelector(" + json(selector).dump() +
                         ").getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];");
        int x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(transport->gtk_window())), &x, &y);
        auto command = "xdotool mousemove " + std::to_string(x + rect[0].get<int>()) + " " +
                       std::to_string(y + rect[1].get<int>()) + " click 1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    test::recording_launcher links;
    gtk_dialogs dialogs;
    std::unique_ptr<window_transport> transport;

private:
    shell::application_config config_;
    shell::embedded_files files_;
    shell::plugin_registry registry_;
    shell::event_listeners listeners_;
    shell::seam seam_;
};

class WindowAbilities : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<ability_window>(data_dir.path());
        ASSERT_TRUE(window->wait_for("typeof window.abilities", "object"));
    }
    void TearDown() override {
        window.reset();
        pump_for(100ms);
    }
    zelmo::test::temp_dir data_dir;
    std::unique_ptr<ability_window> window;
};

TEST(DownloadNames, KeepOnlyTheLastPartOfTheSuggestedName) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"rapport.csv", "rapport.csv"},
        {"mappe/under/rapport.csv", "rapport.csv"},
        {"..\\..\\Windows\\rapport.csv", "rapport.csv"},
        {"/etc/passwd", "passwd"},
        {"ny\nlinje\t.txt", "nylinje.txt"},
        {"Årsrapport 2026.pdf", "Årsrapport 2026.pdf"},
        {".skjult", ".skjult"},
        {"..", "nedlasting"},
        {"mappe/", "nedlasting"},
        {"", "nedlasting"},
    };
    for (auto& [suggested, expected] : rows) EXPECT_EQ(clean_download_name(suggested), expected) << suggested;
}

// Downloads: the GTK save dialog opens with the cleaned name; the file is written where the user chose, whole;
// a cancelled dialog writes nothing.
TEST_F(WindowAbilities, DownloadsAskWhereToSaveAndWriteOnlyThere) {
    struct row {
        const char* kind;
        const char* name;
        const char* expected_name;
        bool save;
    };
    const std::vector<row> rows = {
        {"blob", "mappe/rapport.txt", "rapport.txt", true},
        {"data", "..\\..\\notat.txt", "notat.txt", true},
        {"blob", "avbrutt.txt", "avbrutt.txt", false},
    };
    zelmo::test::temp_dir chosen;
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string text = std::string("Innhold fra ") + r.kind + " ✓";
        window->eval("window.startDownload(" + json(r.kind).dump() + ", " + json(r.name).dump() + ", " +
                     json(text).dump() + "); return null;");
        GtkWidget* dialog = find_dialog([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); });
        ASSERT_NE(dialog, nullptr);
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        gchar* name = gtk_file_chooser_get_current_name(chooser);
        EXPECT_STREQ(name, r.expected_name);
        g_free(name);
        EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
        // The user picks a folder of their own and keeps the name.
        gtk_file_chooser_set_current_folder(chooser, chosen.path().c_str());
        pump_for(300ms);
        gtk_dialog_response(GTK_DIALOG(dialog), r.save ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
        const auto target = chosen / r.expected_name;
        if (r.save) {
            ASSERT_TRUE(pump_until([&] { return fs::exists(target) && chosen.read(r.expected_name) == text; }));
        } else {
            pump_for(1s);
            EXPECT_FALSE(fs::exists(target));
        }
    }
    // Nothing else was written: no partial file, no file of the cancelled download.
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(chosen.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notat.txt", "rapport.txt"}));
}

// A download that cannot be written where the user chose (a folder that takes no files) is reported in a
// Norwegian message naming the place.
TEST_F(WindowAbilities, AFailedDownloadIsReportedInADialog) {
    window->eval("window.startDownload('blob', 'rapport.txt', 'Innhold'); return null;");
    GtkWidget* save = find_dialog([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); });
    ASSERT_NE(save, nullptr);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(save), "/proc");
    pump_for(300ms);
    gtk_dialog_response(GTK_DIALOG(save), GTK_RESPONSE_ACCEPT);
    GtkWidget* message = find_dialog([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); });
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(message)), "Nedlastingen mislyktes");
    gchar* text = nullptr;
    g_object_get(message, "text", &text, nullptr);
    EXPECT_TRUE(std::string(text ? text : "").starts_with("Filen kunne ikke lagres som /proc/rapport.txt."))
        << (text ? text : "");
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(message), GTK_RESPONSE_OK);
}

// window.prompt: the dialog service's question with a line of text; OK gives the text, "Avbryt" gives null.
TEST_F(WindowAbilities, PromptAsksThroughTheDialogService) {
    struct row {
        std::optional<std::string> typed;  // nothing: the default text stays
        gint response;
        json expected;
    };
    const std::vector<row> rows = {
        {"Kari Nordmann", GTK_RESPONSE_OK, "Kari Nordmann"},
        {std::nullopt, GTK_RESPONSE_OK, "Ola"},
        {"Kari Nordmann", GTK_RESPONSE_CANCEL, nullptr},
        {std::nullopt, GTK_RESPONSE_DELETE_EVENT, nullptr},  // Escape or the dialog's close
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.expected.dump());
        std::optional<result<std::string>> answer;
        window->transport->evaluate("return prompt('Hva heter du?', 'Ola');",
                                    [&](result<std::string> a) { answer = std::move(a); });
        GtkWidget* dialog = find_dialog([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); });
        ASSERT_NE(dialog, nullptr);
        pump_for(200ms);
        EXPECT_FALSE(answer.has_value());  // the page waits for the user
        GList* children =
            gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
        GtkEntry* entry = nullptr;
        for (GList* c = children; c; c = c->next)
            if (GTK_IS_ENTRY(c->data)) entry = GTK_ENTRY(c->data);
        g_list_free(children);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(gtk_entry_get_text(entry), "Ola");
        GtkWidget* cancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(cancel)), "Avbryt");
        if (r.typed) gtk_entry_set_text(entry, r.typed->c_str());
        gtk_dialog_response(GTK_DIALOG(dialog), r.response);
        ASSERT_TRUE(pump_until([&] { return answer.has_value(); }));
        ASSERT_TRUE(answer->ok()) << answer->error_message();
        EXPECT_EQ(json::parse(answer->value()), r.expected);
    }
}

// A plain click on a mail or phone link goes to the link opener, and the page stays.
TEST_F(WindowAbilities, MailAndPhoneLinksReachTheLinkOpener) {
    window->eval(
        "window.followLink('tel:+4712345678'); window.followLink('mailto:service@zelmo.no?subject=Hei');"
        "return null;");
    ASSERT_TRUE(pump_until([&] { return window->links.opened.size() >= 2; }));
    pump_for(300ms);
    EXPECT_EQ(window->links.opened,
              (std::vector<std::string>{"tel:+4712345678", "mailto:service@zelmo.no?subject=Hei"}));
    EXPECT_EQ(window->eval("return location.href;"), "zelmo://localhost/index.html");
}

std::optional<std::string> clipboard_text() {
    std::optional<std::string> text;
    bool answered = false;
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        +[](GtkClipboard*, const gchar* t, gpointer data) {
            auto* out = static_cast<std::pair<std::optional<std::string>*, bool*>*>(data);
            if (t) *out->first = t;
            *out->second = true;
        },
        new std::pair<std::optional<std::string>*, bool*>(&text, &answered));
    pump_until([&] { return answered; }, 5s);
    return text;
}

// The clipboard: navigator.clipboard.writeText from a click reaches the desktop's clipboard.
TEST_F(WindowAbilities, ClipboardTakesTextFromAClick) {
    window->click("#copy");
    ASSERT_TRUE(window->wait_for("window.abilities.copied", "ok", 10s))
        << window->eval("return window.abilities.copied;");
    EXPECT_EQ(clipboard_text(), std::optional<std::string>("Kopiert fra siden ✓"));
}

// A picture on the clipboard pasted into a text area reaches the page as a PNG: WebKitGTK 2.50 lists no files in the
// paste event, so the page reads it through the asynchronous clipboard (the road the pages take when the event has
// none; either road passes).
TEST_F(WindowAbilities, APastedPictureReachesThePage) {
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 6);
    gdk_pixbuf_fill(picture, 0xff0000ff);
    gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), picture);
    g_object_unref(picture);
    window->click("#paste");
    ASSERT_EQ(std::system("xdotool key ctrl+v"), 0);
    ASSERT_TRUE(pump_until([&] { return !window->eval("return window.abilities.pasted;").is_null(); }, 10s));
    auto pasted = window->eval("return window.abilities.pasted;");
    ASSERT_EQ(pasted.size(), 1u) << pasted;
    EXPECT_EQ(pasted[0]["type"], "image/png");
    EXPECT_GT(pasted[0]["size"].get<int>(), 0);
}

// WebGL under the virtual display (Mesa's software rendering): a red triangle on dark blue, read back and kept as
// a picture in the build folder.
TEST_F(WindowAbilities, WebGLDrawsATriangle) {
    auto drawn = window->eval("return window.drawTriangle();");
    ASSERT_FALSE(drawn.contains("error")) << drawn;
    EXPECT_EQ(drawn["centre"], json::array({255, 0, 0, 255}));
    EXPECT_EQ(drawn["corner"], json::array({15, 23, 41, 255}));
    const std::string png = drawn["png"];
    const std::string prefix = "data:image/png;base64,";
    ASSERT_TRUE(png.starts_with(prefix));
    gsize size = 0;
    guchar* bytes = g_base64_decode(png.c_str() + prefix.size(), &size);
    fs::create_directories(ZELMO_WINDOW_SCREENSHOTS);
    std::ofstream(fs::path(ZELMO_WINDOW_SCREENSHOTS) / "webgl-canvas.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    g_free(bytes);
}

// A WebSocket peer on loopback that answers one text message with the same text, and notes the page's origin.
class loopback_echo {
public:
    loopback_echo() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { serve(); });
    }
    ~loopback_echo() { stop(); }
    unsigned short port() const { return port_; }
    // The Origin header of the page's opening request, once the exchange is over.
    std::string origin() {
        stop();
        return origin_;
    }

private:
    void stop() {
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);  // wakes a pending accept
        if (thread_.joinable()) thread_.join();
    }

    void serve() {
        namespace beast = boost::beast;
        boost::system::error_code ec;
        boost::asio::ip::tcp::socket socket(io_);
        acceptor_.accept(socket, ec);
        if (ec) return;
        beast::flat_buffer buffer;
        beast::http::request<beast::http::string_body> request;
        beast::http::read(socket, buffer, request, ec);
        if (ec) return;
        origin_ = std::string(request[beast::http::field::origin]);
        beast::websocket::stream<boost::asio::ip::tcp::socket> ws(std::move(socket));
        ws.accept(request, ec);
        if (ec) return;
        beast::flat_buffer message;
        ws.read(message, ec);
        if (ec) return;
        ws.text(true);
        ws.write(message.data(), ec);
        ws.close(beast::websocket::close_code::normal, ec);
    }

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::thread thread_;
    std::string origin_;
};

// The page's secure origin may open a plain WebSocket to loopback (the VNC bridge): not blocked as mixed content.
TEST_F(WindowAbilities, AWebSocketToLoopbackIsNotBlockedAsMixedContent) {
    loopback_echo peer;
    auto answer =
        window->eval("return await window.echoOverWebSocket(" + std::to_string(peer.port()) + ", 'hei fra siden');");
    EXPECT_EQ(answer, (json{{"echo", "hei fra siden"}}));
    EXPECT_EQ(peer.origin(), "zelmo://localhost");
}

// The share of clearly red pixels in a rectangle of the web view as it shows now.
double red_share(WebKitWebView* view, int left, int top, int width, int height) {
    cairo_surface_t* surface = nullptr;
    bool done = false;
    struct wait {
        cairo_surface_t** surface;
        bool* done;
    } state{&surface, &done};
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        +[](GObject* source, GAsyncResult* res, gpointer data) {
            auto* w = static_cast<wait*>(data);
            *w->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), res, nullptr);
            *w->done = true;
        },
        &state);
    pump_until([&] { return done; }, 10s);
    if (!surface) return 0;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int surface_width = cairo_image_surface_get_width(surface);
    const int surface_height = cairo_image_surface_get_height(surface);
    int red = 0, all = 0;
    for (int y = top; y < std::min(top + height, surface_height); ++y)
        for (int x = left; x < std::min(left + width, surface_width); ++x) {
            auto pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);  // native-endian ARGB
            int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            ++all;
            if (r > 200 && g < 60 && b < 60) ++red;
        }
    cairo_surface_destroy(surface);
    return all ? static_cast<double>(red) / all : 0;
}

// A fetched PDF held by the shell shows its page (a red square) in a frame, and is not taken as a download. (From a
// blob: address the frame never finishes loading in WebKitGTK 2.50; Chromium shows that one: pdf_frame.test.ts.)
TEST_F(WindowAbilities, AFetchedPdfHeldByTheShellShowsInAFrame) {
    auto url = window->eval("return await window.showPdf();");
    ASSERT_TRUE(url.is_string()) << url;
    EXPECT_TRUE(url.get<std::string>().starts_with("zelmo://localhost/__preview/")) << url;
    auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window->transport->gtk_window())));
    EXPECT_TRUE(pump_until([&] { return red_share(view, 500, 20, 400, 400) > 0.05; }, 15s));
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w; w = w->next) EXPECT_FALSE(GTK_IS_FILE_CHOOSER_DIALOG(w->data));
    g_list_free(all);
}

}  // namespace
}  // namespace zelmo::window
