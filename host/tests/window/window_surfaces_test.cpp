// The window's surfaces a hostile page script or document would try: a PDF's own scripts, the preview address in
// the main frame, the files the opener hands to the desktop, links clicked by script, blob: and self-framed
// documents, and a call too large to take.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/window/app_scheme.h"
#include "window/window_under_test.h"

namespace zelmo::window {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::WindowTransport;
using testing::pump_for;
using testing::pump_until;

// A one-page PDF whose opening runs `script` (its OpenAction), with a correct cross-reference table.
std::string pdf_with_open_script(const std::string& script) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /OpenAction 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /S /JavaScript /JS (" + script + ") >>",
    };
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const auto table = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return out;
}

// Holds `bytes` as a preview of the page; its address.
std::string hold_preview(test::window_under_test& window, const std::string& bytes, const std::string& media_type) {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    auto reply = window.page_call("plugin:preview|hold", {{"base64", encoded}, {"mimeType", media_type}});
    g_free(encoded);
    if (reply["ok"] != true) throw std::runtime_error("hold failed: " + reply.dump());
    return reply["value"].get<std::string>();
}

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
    window->eval("const f = document.createElement('iframe'); f.src = " + json(url).dump() +
                 "; f.style.cssText = 'position:fixed;left:0;top:0;width:600px;height:600px;z-index:99999';"
                 "document.body.appendChild(f); return null;");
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
            JSON.stringify({ id, cmd: 'plugin:app|version', args: { padding: 'x'.repeat(padding) } }));
        });
        return [await send(4200, 3 * 1024 * 1024), await send(4201, 4 * 1024 * 1024)];)JS");
    EXPECT_EQ(replies, json::array({"1.8.0", window_transport::too_large_text()}));
    EXPECT_EQ(window_transport::too_large_text(), "Meldingen er for stor (mer enn 4 MB).");
}

}  // namespace
}  // namespace zelmo::window
