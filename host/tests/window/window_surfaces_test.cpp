// The window's surfaces a hostile page script or document would try: a PDF's own scripts, the preview address in
// the main frame, the files the opener hands to the desktop, links clicked by script, blob: and self-framed
// documents, and a call too large to take.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/window/app_scheme.h"
#include "window/preview_fixtures.h"
#include "window/window_under_test.h"

namespace zelmo::window {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::hold_preview;
using test::pdf_with_open_script;
using test::show_in_frame;
using test::WindowTransport;
using testing::pump_for;
using testing::pump_until;

// The page's own documents and pictures, and what the desktop would run, show as a web page or install; a
// folder; names and contents that disagree. Only the first four reach the desktop.
TEST_F(WindowTransport, OpenPathHandsOnlyDocumentsAndPicturesToTheDesktop) {
    const auto home = fs::path(data_dir + "-home");
    fs::remove_all(home);
    fs::create_directories(home / "mappe");
    const std::string png_head("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x04\x01\x03\0\0\0\x93\x3f\x0c\x3d", 33);
    const std::string late_entry = std::string(5000, 'a') + "\n[Desktop Entry]\nType=Application\nExec=sh\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"rapport.pdf", "%PDF-1.4\n%%EOF\n"},
        {"bilde.png", png_head},
        {"liste.csv", "navn;antall\nbolt;4\nmutter;8\n"},
        {"notat.txt", "Notater fra møtet om vinsjen.\n"},
        {"start.jnlp", "<?xml version=\"1.0\"?>\n<jnlp spec=\"1.0+\"><application-desc main-class=\"A\"/></jnlp>\n"},
        {"pakke.deb", "!<arch>\ndebian-binary   1342943816  0     0     100644  4         `\n2.0\n"},
        {"side.html", "<!doctype html><p>hei</p>\n"},
        {"sen.desktop", late_entry},
        {"sen", late_entry},
        {"bilde.pdf", png_head},
    };
    for (const auto& [name, bytes] : files) std::ofstream(home / name, std::ios::binary) << bytes;

    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.first);
    names.push_back("mappe");
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto path = (home / name).string();
        auto reply = window->page_call("plugin:opener|open_path", {{"path", path}});
        if (window->links.opened.empty() || window->links.opened.back() != path)
            EXPECT_EQ(reply["error"], "Not allowed to open path " + path);
    }
    ::setenv("HOME", saved_home.c_str(), 1);
    EXPECT_EQ(window->links.opened,
              (std::vector<std::string>{(home / "rapport.pdf").string(), (home / "bilde.png").string(),
                                        (home / "liste.csv").string(), (home / "notat.txt").string()}));
    fs::remove_all(home);
}

// The PDF viewer runs a document's own scripts; one that asks for an alert and a password prompt as the PDF opens
// shows neither. The page's own alert still shows afterwards.
TEST_F(WindowTransport, APdfsOwnScriptOpensNoDialog) {
    const auto url = hold_preview(*window,
                                  pdf_with_open_script("app.alert('Fra PDF-en'); "
                                                       "app.response('Skriv passordet ditt:', 'ZELMO Intern'); "
                                                       "this.print(true);"),
                                  "application/pdf");
    show_in_frame(*window, url);
    pump_for(5s);
    EXPECT_TRUE(window->dialogs.shown.empty()) << window->dialogs.shown.front().message;
    EXPECT_TRUE(window->dialogs.prompts.empty()) << window->dialogs.prompts.front().message;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* w = toplevels; w; w = w->next)
        if (w->data != window->transport->gtk_window() && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            ADD_FAILURE() << "a window shows: " << gtk_window_get_title(GTK_WINDOW(w->data));
    g_list_free(toplevels);

    window->eval("alert('Etter PDF-en'); return null;");
    ASSERT_EQ(window->dialogs.shown.size(), 1u);
    EXPECT_EQ(window->dialogs.shown[0].message, "Etter PDF-en");
}

// A script moving the main frame to a preview, an object URL or a blank page: the app stays where it was.
TEST_F(WindowTransport, TheMainFrameStaysOnTheAppsPages) {
    const auto preview = hold_preview(*window, "bare tekst\n", "text/plain");
    const json before = window->eval("return location.href;");
    for (const std::string target :
         {preview, std::string("URL.createObjectURL(new Blob(['<p>borte</p>'], { type: 'text/html' }))"),
          std::string("'about:blank'")}) {
        SCOPED_TRACE(target);
        const auto address = target == preview ? json(preview).dump() : target;
        window->eval("location.href = " + address + "; return null;");
        pump_for(1500ms);
        EXPECT_EQ(window->eval("return location.href;"), before);
        EXPECT_EQ(window->eval("return document.querySelector('.login-view') !== null;"), true);
    }
    EXPECT_EQ(window->page_call("plugin:app|version")["value"], "1.8.0");
}

TEST(AppScheme, PreviewsAreNoPagesOfTheApp) {
    for (auto [uri, page] : std::vector<std::pair<const char*, bool>>{
             {"zelmo://localhost", true},
             {"zelmo://localhost/", true},
             {"zelmo://localhost/#/documents", true},
             {"zelmo://localhost/__preview", true},  // not a preview: the entry page answers it
             {"zelmo://localhost/__preview/abc", false},
             {"zelmo://localhost/__preview/", false},
             {"zelmo://localhostx/", false},
             {"blob:zelmo://localhost/8c1e", false},
             {"about:blank", false},
         }) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(is_app_page_url(uri), page);
    }
}

// A script's click, with no click or key of the user's behind it, on a link that would open a new window or with
// Ctrl held: nothing reaches the opener. A click of the pointer on such a link does.
TEST_F(WindowTransport, AScriptsClickWithoutTheUserReachesNoOpener) {
    // Scripts evaluated by the test count as the user's action for five seconds; the clicks come later.
    window->eval(R"JS(
        window.__clicked = false;
        setTimeout(() => {
          const blank = document.createElement('a');
          blank.href = 'https://127.0.0.1:9/skript-blank';
          blank.target = '_blank';
          document.body.appendChild(blank);
          blank.click();
          const plain = document.createElement('a');
          plain.href = 'https://127.0.0.1:9/skript-ctrl';
          document.body.appendChild(plain);
          plain.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true }));
          window.__clicked = !navigator.userActivation.isActive;
        }, 6500);
        return null;)JS");
    pump_for(8s);
    EXPECT_EQ(window->eval("return window.__clicked;"), true);
    pump_for(1s);
    EXPECT_TRUE(window->links.opened.empty()) << window->links.opened.front();

    const json box = window->eval(R"JS(
        const a = document.createElement('a');
        a.href = 'https://127.0.0.1:9/pekeren';
        a.target = '_blank';
        a.textContent = 'Åpne';
        a.style.cssText = 'position:fixed;left:40px;top:40px;width:120px;height:40px;display:block;z-index:99999';
        document.body.appendChild(a);
        return { x: 100, y: 60 };)JS");
    GtkWidget* view = GTK_WIDGET(testing::web_view_of(*window->transport));
    gint left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(view), &left, &top);
    const std::string click = "xdotool mousemove --sync " + std::to_string(left + box["x"].get<int>()) + " " +
                              std::to_string(top + box["y"].get<int>()) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0) << click;
    ASSERT_TRUE(pump_until([&] { return !window->links.opened.empty(); }, 10s));
    EXPECT_EQ(window->links.opened, std::vector<std::string>{"https://127.0.0.1:9/pekeren"});
}

// The app's own entry page (which also answers unknown paths) in a frame of itself does not start; a preview in a
// frame still shows.
TEST_F(WindowTransport, TheAppDoesNotStartInAFrameOfItself) {
    const auto preview = hold_preview(*window, "bare tekst\n", "text/plain");
    auto frames = window->eval(R"JS(
        const frame = (src) => {
          const f = document.createElement('iframe');
          f.src = src;
          document.body.appendChild(f);
          return f;
        };
        const apps = ['/', '/index.html', '/finnes-ikke#/login'].map(frame);
        const shown = frame()JS" +
                               json(preview).dump() + R"JS();
        await new Promise((resolve) => setTimeout(resolve, 4000));
        return {
          started: apps.map((f) => f.contentDocument.querySelector('#app, #startup-screen, .login-view') !== null),
          preview: shown.contentDocument.body.textContent,
        };)JS");
    EXPECT_EQ(frames["started"], json::array({false, false, false}));
    EXPECT_EQ(frames["preview"], "bare tekst\n");
}

// A call larger than the window takes gets a refusal as its answer, not silence; one below the limit runs.
TEST_F(WindowTransport, ACallAboveTheLimitIsAnsweredWithARefusal) {
    auto replies = window->eval(R"JS(
        const send = (id, padding) => new Promise((resolve) => {
          const previous = window.__zelmoSeamDeliver;
          const timer = setTimeout(() => { window.__zelmoSeamDeliver = previous; resolve('ingen svar'); }, 10000);
          window.__zelmoSeamDeliver = (text) => {
            const message = JSON.parse(text);
            if (message.id !== id) return previous && previous(text);
            clearTimeout(timer);
            window.__zelmoSeamDeliver = previous;
            resolve(message.ok ? message.value : message.error);
          };
          window.webkit.messageHandlers.zelmo.postMessage(
            JSON.stringify({ id, cmd: 'plugin:app|version', args: { padding } }));
        });
        // Counted in bytes: 2.1 million "ø" are 4.2 MB.
        return [await send(4200, 'x'.repeat(3 * 1024 * 1024)), await send(4201, 'x'.repeat(4 * 1024 * 1024)),
                await send(4202, '\u00f8'.repeat(2100000))];)JS");
    EXPECT_EQ(replies, json::array({"1.8.0", window_transport::too_large_text(), window_transport::too_large_text()}));
    EXPECT_EQ(window_transport::too_large_text(), "Meldingen er for stor (mer enn 4 MB).");
}

// A call of 64 MB is refused at once: the window's main loop is never held while the host takes it in, and the
// page's next call is answered.
TEST_F(WindowTransport, ACallFarAboveTheLimitIsRefusedWithoutHoldingTheWindow) {
    struct gaps {
        std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration longest{};
    } ticks;
    const guint timer = g_timeout_add(
        20,
        +[](gpointer data) -> gboolean {
            auto* t = static_cast<gaps*>(data);
            const auto now = std::chrono::steady_clock::now();
            t->longest = std::max(t->longest, now - t->last);
            t->last = now;
            return G_SOURCE_CONTINUE;
        },
        &ticks);
    window->eval(R"JS(
        window.__bigReply = null;
        const previous = window.__zelmoSeamDeliver;
        window.__zelmoSeamDeliver = (text) => {
          const message = JSON.parse(text);
          if (message.id !== 4300) return previous && previous(text);
          window.__zelmoSeamDeliver = previous;
          window.__bigReply = message.ok ? message.value : message.error;
        };
        window.webkit.messageHandlers.zelmo.postMessage(
          JSON.stringify({ id: 4300, cmd: 'plugin:app|version', args: { padding: 'x'.repeat(64 * 1024 * 1024) } }));
        return null;)JS");
    const bool answered = window->wait_for("window.__bigReply", window_transport::too_large_text(), 120s);
    g_source_remove(timer);
    EXPECT_TRUE(answered);
    // A loaded machine may hold the loop for a moment; taking in and reading 64 MB held it for most of a minute.
    EXPECT_LT(ticks.longest, std::chrono::seconds(5));
    EXPECT_EQ(window->page_call("plugin:app|version")["value"], "1.8.0");
}

}  // namespace
}  // namespace zelmo::window
