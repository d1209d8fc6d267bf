// The feature pages in the real window: each page that leans on something of the window (streams, the clipboard,
// WebGL, the VNC bridge, the save dialog, pasted pictures) shown once with sample data.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/dispatcher.h"
#include "shell/app_config.h"
#include "shell/core_services.h"
#include "shell/embedded_files.h"
#include "shell/permissions.h"
#include "shell/seam.h"
#include "shell/services/dialogs.h"
#include "shell/services/file_writes.h"
#include "shell/services/link_opener.h"
#include "shell/services/window_operations.h"
#include "shell/window/gtk_dialogs.h"
#include "shell/window/page_scripts.h"
#include "shell/window/window_transport.h"
#include "support/memory_credential_store.h"
#include "support/process_tree.h"
#include "window/fake_assistant_service.h"
#include "window/loopback_vnc_server.h"
#include "window/page_driver.h"
#include "window/window_harness.h"
#include "window/window_under_test.h"

namespace zelmo::window {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::fake_assistant_service;
using test::loopback_vnc_server;
using test::test_data_dir;
using test::window_under_test;
using testing::pump_for;
using testing::pump_until;

// Waits until the page has booted, then gives it a stored session, as a sign-in leaves it, and starts it again on
// `hash`. False when the page did not boot.
bool open_signed_in(window_under_test& window, const std::string& hash) {
    if (!window.wait_for("location.origin === 'zelmo://localhost' && document.querySelector('#app > *') !== null && "
                         "document.getElementById('startup-screen') === null",
                         true, 90s))  // name lookups in the test network wait for their time-out
        return false;
    window.eval(R"JS(
        localStorage.setItem('zelmo-auth-token', 'e30.eyJzdWIiOiIxIn0.c2ln');
        localStorage.setItem('zelmo-auth-token-expiry', String(Date.now() + 3600000));
        location.hash = )JS" +
                json(hash).dump() + R"JS(;
        location.reload();
        return null;)JS");
    return true;
}

TEST(AssistantWindow, AStreamedAnswerRendersAndAPlainClickOnItsLinkKeepsTheApp) {
    if (!std::getenv("ZELMO_TESTNET")) GTEST_SKIP() << "runs inside a private test network (ctest window.assistant)";
    fake_assistant_service service;
    auto dir = test_data_dir("assistant");
    fs::remove_all(dir);
    window_under_test window(dir);
    ASSERT_TRUE(open_signed_in(window, "#/tools/zelmo-ai"));
    ASSERT_TRUE(window.wait_for("document.querySelector('.ai-history-body')?.textContent.trim() ?? ''",
                                "Ingen samtaler funnet.", 90s));
    window.eval(R"JS(
        window.__texts = [];
        const thread = document.querySelector('.ai-thread');
        new MutationObserver(() => {
          const answers = thread.querySelectorAll('.from-user ~ .from-assistant .chat-content');
          const text = (answers[answers.length - 1]?.textContent ?? '').trim();
          if (text && window.__texts.at(-1) !== text) window.__texts.push(text);
        }).observe(thread, { childList: true, subtree: true, characterData: true });
        const box = document.querySelector('.ai-composer-input');
        box.value = 'Hvorfor stopper vinsjen?';
        box.dispatchEvent(new Event('input'));
        box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
        return null;)JS");
    const std::string answer =
        "document.querySelector('.from-user ~ .from-assistant .chat-content')?.innerHTML.trim() ?? ''";
    ASSERT_TRUE(
        window.wait_for(answer, R"(<p><strong>Hei</strong> fra Blø: <a href="http://127.0.0.1:9/svar">svar</a></p>)"))
        << window.eval("return " + answer + ";");
    EXPECT_EQ(service.questions.load(), 1);
    auto texts = window.eval("return window.__texts;");
    // The answer showed while it arrived: its first text before the rest (later pieces may share a render).
    ASSERT_GE(texts.size(), 2u) << texts;
    EXPECT_EQ(texts.front(), "Hei") << texts;
    ASSERT_TRUE(window.wait_for("document.querySelector('.ai-composer-input').disabled", false));

    // A plain click on the answer's link: the system's handler gets it, the app stays where it is.
    const json before = window.eval("return location.href;");
    window.eval(R"JS(
        document.querySelector('.from-user ~ .from-assistant .chat-content a')
          .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
        return null;)JS");
    ASSERT_TRUE(pump_until([&] { return !window.links.opened.empty(); }));
    pump_for(500ms);
    EXPECT_EQ(window.links.opened, std::vector<std::string>{"http://127.0.0.1:9/svar"});
    EXPECT_EQ(window.eval("return location.href;"), before);
    EXPECT_EQ(window.eval("return document.querySelectorAll('.chat-row').length;"), 3);
    fs::remove_all(dir);
}

// Reads the X clipboard with xclip while the main loop runs, so that the window, which owns the selection, can
// answer the request.
std::string read_x_clipboard() {
    std::string out;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        if (FILE* pipe = ::popen("timeout 10 xclip -o -selection clipboard 2>/dev/null", "r")) {
            char buffer[512];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
            ::pclose(pipe);
        }
        done = true;
    });
    pump_until([&] { return done.load(); }, 15s);
    reader.join();
    return out;
}

// "Kopier til Excel" of the winch load calculator, clicked with the pointer as a user does: the table reaches the
// desktop's clipboard, where another program reads it. Inside a private test network (ctest window.service), so
// the page's calls to the company service on its fixed loopback ports reach nobody else's.
TEST(ServiceWindow, TheCalculatorsCopyReachesTheXClipboard) {
    if (!std::getenv("ZELMO_TESTNET")) GTEST_SKIP() << "runs inside a private test network (ctest window.service)";
    auto dir = test_data_dir("service");
    fs::remove_all(dir);
    window_under_test window(dir);
    ASSERT_TRUE(open_signed_in(window, "#/tools/winch-load-calculator"));
    ASSERT_TRUE(window.wait_for("document.querySelector('#wc-raw4') !== null", true, 90s));
    window.eval(R"JS(
        for (const [id, text] of [['wc-raw4', '4043'], ['wc-raw10', '9066,5']]) {
          const field = document.getElementById(id);
          field.value = text;
          field.dispatchEvent(new Event('input'));
        }
        return null;)JS");
    ASSERT_TRUE(window.wait_for("document.querySelector('.wc-copy').disabled", false));

    const json box = window.eval(R"JS(
        const button = document.querySelector('.wc-copy');
        button.scrollIntoView({ block: 'center' });
        const r = button.getBoundingClientRect();
        return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };)JS");
    GtkWidget* view = GTK_WIDGET(testing::web_view_of(*window.transport));
    gint left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(view), &left, &top);
    const std::string click = "xdotool mousemove --sync " + std::to_string(left + box["x"].get<int>()) + " " +
                              std::to_string(top + box["y"].get<int>()) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0) << click;
    ASSERT_TRUE(window.wait_for("document.querySelector('.wc-copy').textContent.trim()", "Kopiert!", 10s))
        << window.eval("return document.querySelector('.wc-copy').textContent.trim();")
        << (window.dialogs.shown.empty() ? "" : " alert: " + window.dialogs.shown.front().message);
    EXPECT_TRUE(window.dialogs.shown.empty());

    EXPECT_EQ(read_x_clipboard(),
              "Belastning (T)\tRåverdi\tType\n"
              "4\t4043\tMålt\n"
              "10\t9066.5\tMålt\n"
              "20\t17439,00\tBeregnet\n"
              "30\t25811,50\tBeregnet\n"
              "40\t34184,00\tBeregnet\n"
              "50\t42556,50\tBeregnet\n"
              "60\t50929,00\tBeregnet\n"
              "70\t59301,50\tBeregnet\n"
              "80\t67674,00\tBeregnet\n"
              "90\t76046,50\tBeregnet\n"
              "100\t84419,00\tBeregnet");
    fs::remove_all(dir);
}

// The ship page in the real window against the stand-in service that with_standin.sh starts beside it: signed in
// through the form as a sample user, the ship's facts, its map (Leaflet with tiles from the stand-in's loopback
// fixture and the turned arrow marker) and its pictures from object URLs. Leaves a screenshot of the display.
TEST(ShipWindow, TheShipPageShowsItsFactsMapAndPictures) {
    if (!std::getenv("ZELMO_STANDIN_RUNNING")) GTEST_SKIP() << "runs beside the stand-in (ctest window.ships)";
    auto dir = test_data_dir("ships");
    fs::remove_all(dir);
    window_under_test window(dir);
    ASSERT_TRUE(
        window.wait_for("document.getElementById('startup-screen') === null && "
                        "document.querySelector('#login-email') !== null && "
                        "!document.querySelector('#login-email').disabled",
                        true, 90s));
    window.eval(R"JS(
        const set = (id, value) => {
          const input = document.getElementById(id);
          input.value = value;
          input.dispatchEvent(new Event('input', { bubbles: true }));
        };
        set('login-email', 'ola.nordmann@zelmo.no');
        set('login-password', 'zelmo-demo');
        document.querySelector('.login-submit').click();
        return null;)JS");
    ASSERT_TRUE(window.wait_for("!location.hash.startsWith('#/login')", true, 30s));
    window.eval("location.hash = '#/sok/skip/14'; return null;");
    ASSERT_TRUE(window.wait_for("document.querySelector('.ship-title')?.textContent ?? ''", "Polarlys", 30s));
    ASSERT_TRUE(window.wait_for("document.querySelector('.leaflet-marker-icon.ship-marker') !== null", true, 30s));
    ASSERT_TRUE(
        window.wait_for("[...document.querySelectorAll('.leaflet-tile-loaded')].some((t) => "
                        "t.src.startsWith('http://127.0.0.1:18500/tiles/street/7/'))",
                        true, 30s));
    // Ship 14's one picture is its main picture: shown from an object URL, decoded, in the tile and the main frame.
    ASSERT_TRUE(
        window.wait_for("[...document.querySelectorAll('.gallery-tile img, .main-picture img')]"
                        ".filter((i) => i.src.startsWith('blob:') && i.complete && i.naturalWidth > 0).length",
                        2, 30s));
    window.eval("document.querySelector('.ship-marker').click(); return null;");
    ASSERT_TRUE(window.wait_for("document.querySelector('.leaflet-popup-content b')?.textContent ?? ''", "Polarlys"));
    pump_for(500ms);
    fs::create_directories("window-screenshots");
    EXPECT_EQ(std::system("import -window root window-screenshots/ship-page-window.png"), 0);
    fs::remove_all(dir);
}

// The viewer page in the window reaches the VNC server through a bridge's ws://127.0.0.1 socket: the page's own
// secure origin does not block it as mixed content, and the desktop's colour arrives in the client's canvas.
TEST(VncWindow, TheViewerShowsTheDesktopThroughTheBridge) {
    if (!std::getenv("ZELMO_TESTNET")) GTEST_SKIP() << "runs inside a private test network (ctest window.vnc)";
    loopback_vnc_server server;
    zelmo::testing::memory_credential_store store;
    auto dir = test_data_dir("vnc");
    fs::remove_all(dir);
    window_under_test window(dir, &store);
    ASSERT_TRUE(open_signed_in(window, "#/tools/vnc"));
    ASSERT_TRUE(window.wait_for("document.querySelector('.vnc-title') !== null", true, 90s));
    window.eval(R"JS(
        const set = (id, text) => {
          const field = document.getElementById(id);
          field.value = text;
          field.dispatchEvent(new Event('input'));
        };
        set('vnc-ip', '127.0.0.1');
        set('vnc-port', )JS" +
                json(std::to_string(server.port)).dump() + R"JS();
        await new Promise((resolve) => setTimeout(resolve, 50));
        document.querySelector('.vnc-manual-form').requestSubmit();
        return null;)JS");
    ASSERT_TRUE(window.wait_for("document.querySelector('.vnc-status').textContent.trim()", "Tilkoblet", 30s))
        << window.eval(
               "return document.querySelector('.vnc-status').textContent + ' ' + "
               "(document.querySelector('.vnc-error')?.textContent ?? '');");
    const std::string pixel = R"JS((() => {
        const canvas = document.querySelector('.vnc-screen canvas');
        if (!canvas || canvas.width === 0) return null;
        return Array.from(canvas.getContext('2d').getImageData(10, 10, 1, 1).data.slice(0, 3));
      })())JS";
    ASSERT_TRUE(window.wait_for(pixel, json::array({0x1d, 0x6b, 0x46}), 15s)) << window.eval("return " + pixel + ";");
    if (const char* shots = std::getenv("ZELMO_WINDOW_SCREENSHOT_DIR")) {
        pump_for(1s);
        const std::string shot = "import -window root '" + std::string(shots) + "/vnc-viewer-window.png'";
        EXPECT_EQ(std::system(shot.c_str()), 0);
    }
    window.eval("document.querySelector('.vnc-toolbar').querySelectorAll('button')[1].click(); return null;");
    ASSERT_TRUE(window.wait_for("document.querySelector('.vnc-status').textContent.trim()", "Ikke tilkoblet", 10s));
    fs::remove_all(dir);
}

// The administration pages in the real window against the stand-in with its sample data, signed in as the sample
// administrator: each page renders its data. A look by hand, not in CI (the stand-in must run first):
//   scripts/testnet run -- bash -c '(cd e2e && npx tsx standin/main.ts --sample &) ; sleep 5 ;
//     ZELMO_ADMIN_WINDOW_SHOTS=/tmp/admin-window host/tests/window/with_display.sh host/build/zelmo_window_tests
//     --gtest_filter=AdminWindow.*'
// With ZELMO_ADMIN_WINDOW_SHOTS set, a screenshot of the screen per page lands in that folder.
TEST(AdminWindow, TheAdminPagesRenderTheirSampleData) {
    if (!std::getenv("ZELMO_TESTNET") || !std::getenv("ZELMO_ADMIN_WINDOW_SHOTS"))
        GTEST_SKIP() << "a look by hand inside a test network with the stand-in running (see the comment above)";
    const fs::path shots = std::getenv("ZELMO_ADMIN_WINDOW_SHOTS");
    fs::create_directories(shots);
    auto dir = test_data_dir("admin");
    fs::remove_all(dir);
    window_under_test window(dir);
    ASSERT_TRUE(window.wait_for("document.getElementById('startup-screen') === null", true, 90s));
    window.eval("location.hash = '#/login'; return null;");
    ASSERT_TRUE(window.wait_for(
        "!!document.querySelector('#login-email') && !document.querySelector('#login-email').disabled", true, 60s));
    window.eval(R"JS(
        const set = (id, value) => {
          const input = document.getElementById(id);
          input.value = value;
          input.dispatchEvent(new Event('input', { bubbles: true }));
        };
        set('login-email', 'kari.admin@zelmo.no');
        set('login-password', 'zelmo-admin');
        document.querySelector('.login-submit').click();
        return null;)JS");
    ASSERT_TRUE(window.wait_for("location.hash.startsWith('#/login')", false, 30s));

    const std::pair<const char*, const char*> pages[] = {
        {"/admin/users", "document.querySelectorAll('.user-table tbody tr').length > 3"},
        {"/admin/ais", "document.querySelectorAll('.admin-ais tbody tr').length === 5"},
        {"/admin/analytics",
         "document.querySelectorAll('.figure').length === 6 && !!document.querySelector('.trend .line')"},
        {"/admin/sdir/new-ships",
         "document.querySelectorAll('.queue-item').length === 8 && "
         "!!document.querySelector('[data-testid=\"review-ship-name\"]')"},
    };
    for (const auto& [route, ready] : pages) {
        window.eval("location.hash = " + json(std::string("#") + route).dump() + "; return null;");
        EXPECT_TRUE(window.wait_for(ready, true, 60s)) << route;
        pump_for(1500ms);
        std::string name = route;
        std::replace(name.begin(), name.end(), '/', '-');
        const std::string command = "import -window root '" + (shots / ("window" + name + ".png")).string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    fs::remove_all(dir);
}

// The autotune page in the real window: the demo drawn, the analysis image made by the page's own code in
// WebKitGTK, and "Lagre bilde" through the save dialog and the file service. A screenshot of the display goes to
// <build>/window-screenshots. Inside a private test network (ctest window.autotune), as the page calls the company
// service on its fixed loopback ports.
TEST(AutotuneWindow, TheDemoIsDrawnAndItsAnalysisImageIsSavedThroughTheDialog) {
    if (!std::getenv("ZELMO_TESTNET")) GTEST_SKIP() << "runs inside a private test network (ctest window.autotune)";
    auto dir = test_data_dir("autotune");
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        window_under_test window(dir);
        ASSERT_TRUE(open_signed_in(window, "#/tools/fq-autotune"));
        ASSERT_TRUE(window.wait_for("document.querySelector('.fq-title') !== null", true, 90s));
        const std::string click = R"JS(
            const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === LABEL);
            if (!button || button.disabled) return false;
            button.click();
            return true;)JS";
        auto press = [&](const std::string& label) {
            auto body = click;
            body.replace(body.find("LABEL"), 5, json(label).dump());
            return window.eval(body) == json(true);
        };
        ASSERT_TRUE(press("Vis demo"));
        ASSERT_TRUE(
            window.wait_for("[...document.querySelectorAll('.fq-chart path[data-curve]')]"
                            ".filter((p) => p.getAttribute('d').length > 1000).length",
                            15, 10s));
        ASSERT_TRUE(press("Klargjør analyse"));
        ASSERT_TRUE(window.wait_for("document.querySelector('.fq-preview-image')?.naturalWidth ?? 0", 2000, 30s))
            << window.eval("return document.querySelector('.fq-line-error')?.textContent ?? '';");
        pump_for(500ms);
        const auto shots = fs::path(ZELMO_WINDOW_SCREENSHOTS);
        fs::create_directories(shots);
        std::system(("import -window root " + (shots / "autotune-preview.png").string()).c_str());

        const auto target = (fs::path(dir) / "fq-autotune.png").string();
        window.dialogs.save_answer = target;
        ASSERT_TRUE(press("Lagre bilde"));
        ASSERT_TRUE(window.wait_for("document.querySelector('.fq-line-info')?.textContent.trim()",
                                    "Analysebildet er lagret.", 20s))
            << window.eval("return document.querySelector('.fq-line-error')?.textContent ?? '';");
        ASSERT_EQ(window.dialogs.saves.size(), 1u);
        EXPECT_EQ(window.dialogs.saves[0].default_path, "fq-autotune.png");
        std::ifstream file(target, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 24u);
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
        EXPECT_EQ(bytes.substr(16, 8), std::string("\x00\x00\x07\xd0\x00\x00\x09\x88", 8));  // 2000 × 2440

        window.eval("document.querySelector('.fq-preview-head button').click(); return null;");
        pump_for(500ms);
        std::system(("import -window root " + (shots / "autotune-demo.png").string()).c_str());
    }
    fs::remove_all(dir);
}

// The HL40 page's 3D model in the real window: WebKitGTK's WebGL on the virtual display (Mesa's software
// renderer) draws the generated model with its labels, and the canvas on the screen holds more than one colour. The
// screenshot is kept for a look. Inside a private test network (ctest window.service) like the other service pages.
TEST(ServiceWindow, TheHl40ModelIsDrawnInTheWindow) {
    if (!std::getenv("ZELMO_TESTNET")) GTEST_SKIP() << "runs inside a private test network (ctest window.service)";
    auto dir = test_data_dir("hl40");
    fs::remove_all(dir);
    window_under_test window(dir);
    ASSERT_TRUE(open_signed_in(window, "#/dokumenter/zelmo-produkter/winch/hl40-clutch"));
    // The model's name in the toolbar, or the load error line when the view could not start or load. While the
    // page is busy with the 50 MB model a script may not answer in time: that counts as not yet.
    auto page_says = [&](const std::string& expression) {
        try {
            return window.eval("return " + expression + ";");
        } catch (const std::exception&) {
            return json();
        }
    };
    const std::string shown =
        "document.querySelector('.model-error')?.textContent ?? "
        "document.querySelector('.model-name')?.textContent";
    ASSERT_TRUE(pump_until([&] { return page_says(shown) == "ZELMO-10000004.obj"; }, 240s)) << page_says(shown);
    ASSERT_TRUE(pump_until(
        [&] { return page_says("document.querySelectorAll('.model-annotation-label').length > 0") == true; }, 60s));

    const json box = window.eval(R"JS(
        const canvas = document.querySelector('.model-viewer canvas');
        canvas.scrollIntoView({ block: 'center' });
        const r = canvas.getBoundingClientRect();
        return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) };)JS");
    (void)window.wait_for("false", true, 2s);  // lets the window draw the scrolled page
    GtkWidget* view = GTK_WIDGET(testing::web_view_of(*window.transport));
    gint left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(view), &left, &top);
    fs::create_directories(ZELMO_WINDOW_SCREENSHOTS);
    const std::string shot = std::string(ZELMO_WINDOW_SCREENSHOTS) + "/hl40-window.png";
    ASSERT_EQ(std::system(("import -window root '" + shot + "'").c_str()), 0);
    const std::string crop = std::to_string(box["w"].get<int>()) + "x" + std::to_string(box["h"].get<int>()) + "+" +
                             std::to_string(left + box["x"].get<int>()) + "+" +
                             std::to_string(top + box["y"].get<int>());
    FILE* pipe = ::popen(("convert '" + shot + "' -crop " + crop + " +repage -format %k info:").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    std::fgets(buffer, sizeof buffer, pipe);
    ::pclose(pipe);
    EXPECT_GT(std::atoi(buffer), 20) << "colours on the canvas (" << crop << "): " << buffer;
    fs::remove_all(dir);
}

// True when something answers on 127.0.0.1:`port` (the stand-in of the company service, started by ctest's wrapper).
bool loopback_port_answers(unsigned short port) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
    return !ec;
}

// Signs in through the page's own form, as a person would but set by script (typing loses characters).
bool sign_in_as(window_under_test& window, const std::string& email, const std::string& password) {
    if (!window.wait_for("document.getElementById('startup-screen') === null && "
                         "!!document.querySelector('#login-email') && !document.querySelector('#login-email').disabled",
                         true, 90s))
        return false;
    window.eval(R"JS(
        const set = (id, value) => {
          const input = document.getElementById(id);
          input.value = value;
          input.dispatchEvent(new Event('input', { bubbles: true }));
        };
        set('login-email', )JS" +
                json(email).dump() + R"JS();
        set('login-password', )JS" +
                json(password).dump() + R"JS();
        document.querySelector('.login-submit').click();
        return null;)JS");
    return window.wait_for("!location.hash.startsWith('#/login')", true, 30s);
}

void screenshot(const std::string& name) {
    fs::create_directories(ZELMO_WINDOW_SCREENSHOTS);
    const std::string command =
        "import -window root '" + (fs::path(ZELMO_WINDOW_SCREENSHOTS) / name).string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no screenshot %s\n", name.c_str());
}

// A ticket in the window against the stand-in: the updates thread shows, and a PNG that another program put on the
// desktop's clipboard (xclip), pasted with Ctrl+V into the composer, waits there under its paste name. Inside a
// private test network with the stand-in running (ctest window.tickets).
TEST(TicketWindow, APastedPictureJoinsTheComposer) {
    if (!std::getenv("ZELMO_TESTNET")) GTEST_SKIP() << "runs inside a private test network (ctest window.tickets)";
    if (!loopback_port_answers(18502)) GTEST_SKIP() << "the stand-in of the company service is not running";
    auto dir = test_data_dir("tickets");
    fs::remove_all(dir);
    window_under_test window(dir);
    ASSERT_TRUE(sign_in_as(window, "ola.nordmann@zelmo.no", "zelmo-demo"));
    window.eval("location.hash = '#/support/1'; return null;");
    ASSERT_TRUE(
        window.wait_for("document.querySelectorAll('.workspace-tab-page:not([hidden]) .updates-card').length", 1, 60s));
    pump_for(1500ms);
    screenshot("ticket-page.png");

    const fs::path picture = fs::path(dir) / "clip.png";
    const std::string make = "convert -size 40x30 xc:'#c83c28' '" + picture.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const std::string put = "xclip -selection clipboard -t image/png -i '" + picture.string() + "'";
    ASSERT_EQ(std::system(put.c_str()), 0) << put;
    gtk_window_present(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(testing::web_view_of(*window.transport)))));
    pump_for(500ms);
    window.eval(R"JS(
        window.__pasteEvents = [];
        const area = document.querySelector('.workspace-tab-page:not([hidden]) [aria-label="Skriv en oppdatering"]');
        area.addEventListener('paste', (event) => {
          const data = event.clipboardData;
          window.__pasteEvents.push({ types: [...(data?.types ?? [])], files: data?.files?.length ?? -1 });
        });
        area.focus();
        return null;)JS");
    pump_for(300ms);
    ASSERT_EQ(std::system("xdotool key ctrl+v"), 0);
    const std::string pending =
        "[...document.querySelectorAll('.workspace-tab-page:not([hidden]) .pending img')].map((i) => i.alt)";
    const bool arrived = window.wait_for(pending + ".length", 1, 15s);
    pump_for(800ms);
    screenshot("ticket-pasted.png");
    ASSERT_TRUE(arrived) << "paste events: " << window.eval("return window.__pasteEvents;")
                         << " pending: " << window.eval("return " + pending + ";");
    // What the engine listed in the paste event (WebKitGTK 2.50 lists no file; the page then reads the clipboard).
    std::printf("paste events: %s\n", window.eval("return window.__pasteEvents;").dump().c_str());
    const std::string name = window.eval("return " + pending + "[0];");
    EXPECT_TRUE(name.starts_with("skjermbilde-") && name.ends_with("-1.png")) << name;
    fs::remove_all(dir);
}

// The whole virtual display as a picture in $ZELMO_WINDOW_LOOK_DIR, when that is set: for looking at a page as the
// window draws it.
void look(const std::string& name) {
    const char* dir = std::getenv("ZELMO_WINDOW_LOOK_DIR");
    if (!dir) return;
    pump_for(1s);  // the window paints what the page now holds
    const std::string command = "import -window root '" + std::string(dir) + "/" + name + ".png'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
}

// The lexicon and the GNSS guide in the window: the hashed ".PNG" slides and the set-up screenshots (SBAS through its
// relative address) come from the program's own files as pictures of their size, End pages to the last slide, and
// the fullscreen lies over the title bar. Inside a private test network (ctest window.service).
TEST(ServiceWindow, TheLexiconAndTheSetupScreenshotsLoadFromTheProgramsFiles) {
    if (!std::getenv("ZELMO_TESTNET")) GTEST_SKIP() << "runs inside a private test network (ctest window.service)";
    auto dir = test_data_dir("service-guides");
    fs::remove_all(dir);
    window_under_test window(dir);
    ASSERT_TRUE(open_signed_in(window, "#/service/leksikon"));
    ASSERT_TRUE(window.wait_for("document.querySelector('.lx-slide-loaded') !== null", true, 90s));
    EXPECT_EQ(window.eval(R"JS(
        const img = document.querySelector('.lx-slide');
        return [new URL(img.src).pathname.replace(/-[^-]+\.PNG$/, '.PNG'), img.naturalWidth, img.naturalHeight];)JS"),
              json::parse(R"(["/assets/Lysbilde1.PNG", 1280, 720])"));

    window.eval("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'End' })); return null;");
    ASSERT_TRUE(
        window.wait_for("document.querySelector('.lx-slide-loaded')?.alt ?? ''", "Gremunds leksikon – side 87", 15s));
    EXPECT_EQ(window.eval("return document.querySelector('.lx-progress-text').textContent;"), "100 %");
    look("lexicon");
    window.eval("document.querySelector('button[title=\"Fullskjerm\"]').click(); return null;");
    ASSERT_TRUE(window.wait_for(R"JS((() => {
        const bar = document.querySelector('.app-titlebar').getBoundingClientRect();
        return !!document.elementFromPoint(bar.left + bar.width / 2, bar.top + bar.height / 2)?.closest('.lx-fullscreen');
      })())JS",
                                true, 10s));
    look("lexicon-fullscreen");
    window.eval("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })); return null;");
    ASSERT_TRUE(window.wait_for("document.querySelector('.lx-fullscreen') === null", true, 10s));

    // The screenshots as the GNSS guide addresses them.
    window.eval("location.hash = '#/service/gps/'; return null;");
    ASSERT_TRUE(window.wait_for("document.querySelector('.gps-shot')?.naturalWidth ?? 0", 1010, 60s));
    window.eval("document.querySelector('.gps-window').scrollIntoView(); return null;");
    look("gps");
    window.eval(R"JS(
        window.__shots = null;
        Promise.all(['/images/pronav-v200s/setup/port-a.png', '../../../images/pronav-v200s/setup/sbas.png'].map((src) => {
          const img = new Image();
          img.src = src;
          return img.decode().then(() => [img.naturalWidth, img.naturalHeight], () => 'failed');
        })).then((sizes) => (window.__shots = sizes));
        return null;)JS");
    ASSERT_TRUE(window.wait_for("window.__shots !== null", true, 15s));
    EXPECT_EQ(window.eval("return window.__shots;"), json::parse("[[1010, 1188], [1010, 603]]"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zelmo::window
