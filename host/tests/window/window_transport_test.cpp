// The desktop window under a virtual display: the page from the custom scheme, calls through the message handler
// checked against the permission table, outside links, the navigation rule, closing, and storage across restarts.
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
#include "window/page_driver.h"
#include "window/window_harness.h"
#include "window/window_under_test.h"

namespace zelmo::window {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::recording_launcher;
using test::test_data_dir;
using test::window_under_test;
using test::WindowTransport;
using testing::pump_for;
using testing::pump_until;

TEST_F(WindowTransport, ServesThePageFromItsOwnOriginWithTheContentPolicy) {
    EXPECT_EQ(window->eval("return location.origin;"), "zelmo://localhost");
    auto policy = window->eval("return (await fetch('/index.html')).headers.get('content-security-policy');");
    ASSERT_TRUE(policy.is_string());
    // The web build's fetch directives first, then the program's script rules.
    EXPECT_TRUE(policy.get<std::string>().starts_with("default-src 'self'; img-src 'self' data: blob:")) << policy;
    EXPECT_NE(policy.get<std::string>().find("; script-src 'self'"), std::string::npos) << policy;
    EXPECT_NE(policy.get<std::string>().find("object-src 'none'; base-uri 'none'"), std::string::npos);
    // The web view holds the page to it: a picture at a blob: address shows, a request to another origin is refused.
    auto held = window->eval(R"JS(
        const picture = new Blob(['<svg xmlns="http://www.w3.org/2000/svg" width="3" height="2"/>'],
                                 { type: 'image/svg+xml' })
        const image = new Image()
        const shown = await new Promise((done) => {
            image.onload = () => done(image.naturalWidth)
            image.onerror = () => done(0)
            image.src = URL.createObjectURL(picture)
        })
        const breach = new Promise((done) =>
            document.addEventListener('securitypolicyviolation', (e) => done(e.effectiveDirective), { once: true }))
        await fetch('http://127.0.0.2:9/').catch(() => null)
        return [shown, await breach]
    )JS");
    EXPECT_EQ(held, json::parse(R"([3, "connect-src"])"));
    auto window_title = gtk_window_get_title(GTK_WINDOW(window->transport->gtk_window()));
    EXPECT_STREQ(window_title, "ZELMO Intern");
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(window->transport->gtk_window())));
}

TEST_F(WindowTransport, CallsAreCheckedAgainstThePermissionTable) {
    struct row {
        const char* cmd;
        bool ok;
        json value_or_error;
    };
    const std::vector<row> rows = {
        {"plugin:app|version", true, "1.8.0"},
        {"plugin:window|is_maximized", true, true},
        {"plugin:window|set_title", false, "Command plugin:window|set_title not allowed by ACL"},
        {"plugin:window|maximize", false, "Command plugin:window|maximize not allowed by ACL"},
        {"plugin:process|exit", false, "Command plugin:process|exit not allowed by ACL"},
        {"finnes_ikke", false, "Kommandoen finnes_ikke finnes ikke."},
    };
    ASSERT_TRUE(pump_until([&] { return window->transport->is_maximized(); }));
    for (auto& r : rows) {
        SCOPED_TRACE(r.cmd);
        auto reply = window->page_call(r.cmd, {{"title", "endret"}});
        EXPECT_EQ(reply["ok"], r.ok);
        EXPECT_EQ(r.ok ? reply["value"] : reply["error"], r.value_or_error);
    }
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window->transport->gtk_window())), "ZELMO Intern");
    EXPECT_TRUE(window->transport->is_maximized());
}

// The window reads messages with the seam's one set of rules (issue 15): the nesting cap and repeated members.
TEST_F(WindowTransport, DeepOrRepeatedMessagesAreRefusedWithTheirTexts) {
    auto errors = window->eval(R"JS(
        const send = (text) => new Promise((resolve) => {
          const previous = window.__zelmoSeamDeliver;
          window.__zelmoSeamDeliver = (reply) => {
            const message = JSON.parse(reply);
            if (message.id === 4100) { window.__zelmoSeamDeliver = previous; resolve(message.error); }
            else if (previous) previous(reply);
          };
          window.webkit.messageHandlers.zelmo.postMessage(text);
        });
        return [
          await send('{"id":4100,"cmd":"plugin:app|version","args":{"v":' + '['.repeat(50000) + ']'.repeat(50000) + '}}'),
          await send('{"id":4100,"cmd":"save_login_credentials","args":{"credentials":' +
                     '{"email":"a@b.no","email":"c@d.no","password":"p"}}}'),
        ];)JS");
    EXPECT_EQ(errors, json::array({"Meldingen er nestet for dypt (mer enn 64 nivåer).",
                                   "Ugyldig argument «credentials» for kommandoen save_login_credentials: medlemmet "
                                   "email finnes mer enn én gang."}));
}

TEST_F(WindowTransport, SubFramesHaveNoRoadToTheHost) {
    auto bridge = window->eval(R"JS(
        const frame = document.createElement('iframe');
        frame.srcdoc = '<p>ramme</p>';
        document.body.appendChild(frame);
        await new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
        return typeof frame.contentWindow.webkit;)JS");
    EXPECT_EQ(bridge, "undefined");
}

TEST_F(WindowTransport, OutsideLinksGoToTheOpenerOnlyForTheFourSchemes) {
    window->eval(R"JS(
        const links = [
          ['https://127.0.0.1:9/sikker', '_blank', {}],
          ['http://127.0.0.1:9/vanlig', '', { ctrlKey: true }],
          ['mailto:service@example.com', '_blank', {}],
          ['tel:+4712345678', '', { shiftKey: true }],
          ['javascript:void(0)', '_blank', {}],
          ['file:///etc/hostname', '_blank', {}],
          ['data:text/plain,hei', '_blank', {}],
          ['https://127.0.0.1:9/med-alt', '_blank', { altKey: true }],
          ['https://127.0.0.1:9/midtknapp', '_blank', { button: 1 }],
        ];
        for (const [href, target, extra] of links) {
          const a = document.createElement('a');
          a.href = href;
          if (target) a.target = target;
          a.textContent = href;
          document.body.appendChild(a);
          a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...extra }));
        }
        const cancelled = document.createElement('a');
        cancelled.href = 'https://127.0.0.1:9/avbrutt';
        cancelled.target = '_blank';
        cancelled.addEventListener('click', (e) => e.preventDefault());
        document.body.appendChild(cancelled);
        cancelled.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
        return null;)JS");
    ASSERT_TRUE(pump_until([&] { return window->links.opened.size() >= 4; }));
    pump_for(500ms);  // anything further would have arrived by now
    EXPECT_EQ(window->links.opened, (std::vector<std::string>{"https://127.0.0.1:9/sikker", "http://127.0.0.1:9/vanlig",
                                                              "mailto:service@example.com", "tel:+4712345678"}));
    EXPECT_EQ(window->eval("return location.origin;"), "zelmo://localhost");
}

TEST_F(WindowTransport, TheMainFrameNeverLeavesTheOrigin) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto port = acceptor.local_endpoint().port();
    // WebKit may open a bare connection ahead of a clicked link's policy decision; what must never come is a
    // request for the page.
    std::atomic<int> requests{0};
    boost::asio::ip::tcp::socket peer(io);
    std::array<char, 512> buffer{};
    std::function<void()> accept_next = [&] {
        acceptor.async_accept(peer, [&](boost::system::error_code ec) {
            if (ec) return;
            peer.async_read_some(boost::asio::buffer(buffer), [&](boost::system::error_code rec, std::size_t n) {
                if (!rec && n > 0) ++requests;
                peer.close();
                accept_next();
            });
        });
    };
    accept_next();
    std::thread server([&] { io.run_for(3s); });

    const std::string outside = "http://127.0.0.1:" + std::to_string(port) + "/ute";
    const json before = window->eval("return location.href;");
    ASSERT_TRUE(before.get<std::string>().starts_with("zelmo://localhost/"));
    // A script's assignment and a frame's source: neither loads, and neither goes to the browser.
    window->eval("location.href = " + json(outside + "?skript").dump() + "; return null;");
    window->eval("const f = document.createElement('iframe'); f.src = " + json(outside + "?ramme").dump() +
                 "; document.body.appendChild(f); return null;");
    // A plain click on an outside link (no new window, no modifier): the link opens in the system's browser.
    window->eval("const a = document.createElement('a'); a.href = " + json(outside + "?lenke").dump() +
                 "; document.body.appendChild(a); a.click(); return null;");
    pump_for(1500ms);
    EXPECT_EQ(window->eval("return location.href;"), before);
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(window->links.opened, std::vector<std::string>{outside + "?lenke"});
    server.join();
}

TEST_F(WindowTransport, ACloseRequestAsksThePageWhileItListensAndDestroyCloses) {
    auto listened = window->page_call("plugin:event|listen", {{"event", "vendra://close-requested"}});
    ASSERT_EQ(listened["ok"], true);
    window->eval(R"JS(
        window.__closeRequests = 0;
        const previous = window.__zelmoSeamDeliver;
        window.__zelmoSeamDeliver = (text) => {
          const message = JSON.parse(text);
          if (message.event === 'vendra://close-requested') window.__closeRequests += 1;
          else if (previous) previous(text);
        };
        return null;)JS");
    window->transport->request_close();
    ASSERT_TRUE(window->wait_for("window.__closeRequests", 1));
    EXPECT_NE(window->transport->gtk_window(), nullptr);

    window->eval(
        R"JS(window.webkit.messageHandlers.zelmo.postMessage(JSON.stringify({ id: 1, cmd: 'plugin:window|destroy', args: {} })); return null;)JS");
    EXPECT_EQ(window->transport->run(), 0);  // returns once the window is gone
    EXPECT_EQ(window->transport->gtk_window(), nullptr);
}

TEST_F(WindowTransport, WithoutAListenerACloseRequestClosesTheWindow) {
    window->transport->request_close();
    EXPECT_EQ(window->transport->run(), 0);
    EXPECT_EQ(window->transport->gtk_window(), nullptr);
}

TEST_F(WindowTransport, EventsFromAnotherThreadArriveInOrder) {
    window->eval(R"JS(
        window.__batches = [];
        const previous = window.__zelmoSeamDeliver;
        window.__zelmoSeamDeliver = (text) => {
          const message = JSON.parse(text);
          if (message.event === 'network-ping-batch') window.__batches.push(message.payload.n);
          else if (previous) previous(text);
        };
        return null;)JS");
    constexpr int count = 200;
    std::thread emitter([&] {
        for (int i = 0; i < count; ++i) window->transport->emit("network-ping-batch", json{{"n", i}});
    });
    emitter.join();
    ASSERT_TRUE(window->wait_for("window.__batches.length", count));
    auto received = window->eval("return window.__batches;");
    for (int i = 0; i < count; ++i) ASSERT_EQ(received[i], i);
}

TEST_F(WindowTransport, AlertReturnsAtOnceAndConfirmWaitsForTheAnswer) {
    window->eval("window.__afterAlert = false; alert('Lagret.'); window.__afterAlert = true; return null;");
    EXPECT_EQ(window->eval("return window.__afterAlert;"), true);
    ASSERT_EQ(window->dialogs.shown.size(), 1u);
    EXPECT_EQ(window->dialogs.shown[0].message, "Lagret.");
    EXPECT_FALSE(window->dialogs.shown[0].cancel_label.has_value());

    // confirm() holds the page's script until the dialog is answered, and then gives the answer.
    for (auto [label, expected] : {std::pair{"OK", true}, std::pair{"Avbryt", false}}) {
        SCOPED_TRACE(label);
        std::optional<result<std::string>> answer;
        window->transport->evaluate("return confirm('Forkaste endringene?');",
                                    [&](result<std::string> r) { answer = std::move(r); });
        const auto index = window->dialogs.shown.size();
        ASSERT_TRUE(pump_until([&] { return window->dialogs.pending.size() == index + 1; }));
        pump_for(200ms);
        EXPECT_FALSE(answer.has_value());  // still waiting for the user
        EXPECT_EQ(window->dialogs.shown[index].message, "Forkaste endringene?");
        EXPECT_EQ(window->dialogs.shown[index].ok_label, "OK");
        EXPECT_EQ(window->dialogs.shown[index].cancel_label, std::optional<std::string>("Avbryt"));
        window->dialogs.pending[index](std::string(label));
        ASSERT_TRUE(pump_until([&] { return answer.has_value(); }));
        ASSERT_TRUE(answer->ok());
        EXPECT_EQ(json::parse(answer->value()), expected);
    }
}

TEST_F(WindowTransport, ADoublePressOnADragRegionTogglesMaximizeAndTheResizeReachesThePage) {
    // The window opens maximized; the window manager may take a moment to apply it.
    ASSERT_TRUE(pump_until([&] { return window->transport->is_maximized(); }));
    ASSERT_TRUE(pump_until([&] { return window->transport->is_maximized(); }));
    window->eval(R"JS(
        window.__sizes = [];
        const previous = window.__zelmoSeamDeliver;
        window.__zelmoSeamDeliver = (text) => {
          const message = JSON.parse(text);
          if (message.event === 'vendra://resize') window.__sizes.push(message.payload);
          else if (previous) previous(text);
        };
        const bar = document.createElement('div');
        bar.setAttribute('data-vendra-drag-region', '');
        bar.style.cssText = 'position:fixed;top:0;left:0;right:0;height:32px';
        document.body.appendChild(bar);
        const inner = document.createElement('button');
        bar.appendChild(inner);
        // A press on a child of the region is the child's own: nothing happens.
        inner.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail: 2 }));
        bar.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail: 2 }));
        return null;)JS");
    ASSERT_TRUE(pump_until([&] { return !window->transport->is_maximized(); }));
    ASSERT_TRUE(pump_until([&] {
        return window->eval("return window.__sizes.at(-1) ?? null;") == json{{"width", 1280}, {"height", 800}};
    }));
}

// A keyring that takes its time, like one waiting for a person to answer its prompt.
class slow_credential_store final : public login::credential_store {
public:
    explicit slow_credential_store(std::chrono::milliseconds delay) : delay_(delay) {}
    result<std::optional<std::string>> read(const login::credential_entry& entry) override {
        std::this_thread::sleep_for(delay_);
        return store_.read(entry);
    }
    status write(const login::credential_entry& entry, std::string_view secret) override {
        std::this_thread::sleep_for(delay_);
        return store_.write(entry, secret);
    }
    status remove(const login::credential_entry& entry) override {
        std::this_thread::sleep_for(delay_);
        return store_.remove(entry);
    }

private:
    std::chrono::milliseconds delay_;
    zelmo::testing::memory_credential_store store_;
};

TEST(WindowKeyring, TheWindowKeepsPaintingWhileTheKeyringAnswersSlowly) {
    constexpr auto delay = 3s;
    slow_credential_store store(delay);
    auto dir = test_data_dir("keyring");
    fs::remove_all(dir);
    window_under_test window(dir, &store);
    window.wait_for_page();
    // The page counts its painted frames and sends save, then load, without waiting in between.
    window.eval(R"JS(
        window.__frames = 0;
        const counter = document.createElement('div');
        counter.style.cssText = 'position:fixed;top:0;left:0;color:#fff';
        document.body.appendChild(counter);
        const tick = () => { window.__frames += 1; counter.textContent = String(window.__frames); requestAnimationFrame(tick); };
        requestAnimationFrame(tick);
        window.__replies = {};
        const previous = window.__zelmoSeamDeliver;
        window.__zelmoSeamDeliver = (text) => {
          const message = JSON.parse(text);
          if (message.id === 901 || message.id === 902) window.__replies[message.id] = { ...message, frames: window.__frames };
          else if (previous) previous(text);
        };
        const send = (id, cmd, args) => window.webkit.messageHandlers.zelmo.postMessage(JSON.stringify({ id, cmd, args }));
        send(901, 'save_login_credentials', { credentials: { email: 'kari.admin@zelmo.no', password: 'p' } });
        send(902, 'load_login_credentials', {});
        return null;)JS");
    const auto sent = std::chrono::steady_clock::now();
    int ticks = 0;
    const guint timer = g_timeout_add(
        50,
        +[](gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return G_SOURCE_CONTINUE;
        },
        &ticks);

    // Halfway through the first call: the main loop runs its timer, the page answers scripts and keeps painting.
    pump_for(delay / 2);
    const int frames_halfway = window.eval("return window.__frames;").get<int>();
    EXPECT_EQ(window.eval("return Object.keys(window.__replies).length;"), 0);
    ASSERT_TRUE(window.wait_for("Object.keys(window.__replies).length", 2, 20s));
    const auto waited = std::chrono::steady_clock::now() - sent;
    g_source_remove(timer);

    auto replies = window.eval("return window.__replies;");
    EXPECT_EQ(replies["901"]["ok"], true) << replies;
    EXPECT_EQ(replies["902"]["value"], (json{{"email", "kari.admin@zelmo.no"}, {"password", "p"}})) << replies;
    EXPECT_GE(waited, 2 * delay);  // one keyring call after the other, in the order sent
    EXPECT_GE(ticks, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() / 50 / 2));
    EXPECT_GT(frames_halfway, 5);
    EXPECT_GT(replies["902"]["frames"].get<int>(), frames_halfway + 5);
    fs::remove_all(dir);
}

// The web processes of this program, its children (the page's own, and any kept ready for the next page).
std::vector<pid_t> web_process_pids() { return zelmo::testing::child_processes(::getpid(), "WebKitWebProces"); }

TEST_F(WindowTransport, AfterTheWebProcessCrashesThePageComesBackOnItsRouteWithANotice) {
    window->eval("location.hash = '#/registrer'; return null;");
    ASSERT_TRUE(window->wait_for("location.hash", "#/registrer"));
    window->eval("window.__beforeCrash = true; return null;");
    const auto crashed = web_process_pids();
    ASSERT_FALSE(crashed.empty());
    for (pid_t web : crashed) ASSERT_EQ(::kill(web, SIGKILL), 0);  // SIGSEGV would meet the script engine's own handler
    json seen;
    ASSERT_TRUE(pump_until(
        [&] {
            try {
                seen = window->eval(
                    "return [location.hash, window.__beforeCrash ?? null, "
                    "document.getElementById('zelmo-restored-notice') !== null];");
                return seen[1].is_null() && seen[2] == true;
            } catch (const std::exception& e) {
                seen = e.what();
                return false;  // the page is not back yet
            }
        },
        60s))
        << seen;
    EXPECT_EQ(window->eval("return location.hash;"), "#/registrer");
    auto notice = window->eval(
        "const n = document.getElementById('zelmo-restored-notice'); return [n.getAttribute('role'), n.textContent];");
    EXPECT_EQ(notice, (json{"status", restored_notice_text}));
    for (pid_t web : web_process_pids()) EXPECT_EQ(std::count(crashed.begin(), crashed.end(), web), 0);
    EXPECT_NE(window->transport->gtk_window(), nullptr);
}

TEST_F(WindowTransport, AWebGlCanvasDrawsOnTheScreen) {
    auto renderer = window->eval(R"JS(
        const canvas = document.createElement('canvas');
        canvas.width = 120;
        canvas.height = 120;
        canvas.style.cssText = 'position:fixed;left:200px;top:200px;width:120px;height:120px;z-index:2147483647';
        document.body.appendChild(canvas);
        const gl = canvas.getContext('webgl');
        if (!gl) return null;
        gl.clearColor(0, 1, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        return gl.getParameter(gl.RENDERER);)JS");
    ASSERT_TRUE(renderer.is_string()) << "no WebGL context";
    // The pixel on the display itself, inside the canvas.
    GdkWindow* view = gtk_widget_get_window(GTK_WIDGET(testing::web_view_of(*window->transport)));
    std::array<int, 3> rgb{};
    ASSERT_TRUE(pump_until(
        [&] {
            GdkPixbuf* pixel = gdk_pixbuf_get_from_window(view, 260, 260, 1, 1);
            if (!pixel) return false;
            const guchar* p = gdk_pixbuf_get_pixels(pixel);
            rgb = {p[0], p[1], p[2]};
            g_object_unref(pixel);
            return rgb == std::array<int, 3>{0, 255, 0};
        },
        10s))
        << rgb[0] << "," << rgb[1] << "," << rgb[2];
}

// The autotune page's analysis image: SVG text (curves and text) loaded from an object URL, drawn at twice its size
// on a canvas whose pixels stay readable, then saved through the save dialog and the file service.
TEST_F(WindowTransport, AnSvgDrawnToACanvasStaysReadableAndTheSaveDialogRoadWritesIt) {
    auto drawn = window->eval(R"JS(
        const svg = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1220" width="1000" height="1220">' +
          '<rect width="1000" height="1220" fill="#282f35"/><g font-family="sans-serif">' +
          '<text x="20" y="25" fill="#fff" font-size="20">FQ Autotune · Omron NX</text>' +
          '<path d="M52.00,115.00 l0,0 L144.80,72.50 L237.60,157.50" stroke="#de242c" stroke-width="1.5" ' +
          'stroke-linecap="round" fill="none"/></g></svg>';
        const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
        try {
          const image = new Image();
          await new Promise((resolve, reject) => { image.onload = resolve; image.onerror = reject; image.src = url; });
          const canvas = document.createElement('canvas');
          canvas.width = 2000;
          canvas.height = 2440;
          const context = canvas.getContext('2d');
          context.drawImage(image, 0, 0, 2000, 2440);
          const pixel = Array.from(context.getImageData(10, 10, 1, 1).data);
          const png = canvas.toDataURL('image/png');
          window.__analysisPng = png.slice(png.indexOf(',') + 1);
          return { pixel, png: png.startsWith('data:image/png;base64,') };
        } catch (error) {
          return { error: String(error) };
        } finally {
          URL.revokeObjectURL(url);
        })JS");
    ASSERT_FALSE(drawn.contains("error")) << drawn.dump();
    EXPECT_EQ(drawn["pixel"], (json{0x28, 0x2f, 0x35, 255}));
    EXPECT_EQ(drawn["png"], true);

    const auto target = (fs::path(data_dir) / "fq-autotune.png").string();
    window->dialogs.save_answer = target;
    auto chosen = window->page_call(
        "plugin:dialog|save",
        {{"defaultPath", "fq-autotune.png"}, {"filters", json::array({{{"name", "Bilde"}, {"extensions", {"png"}}}})}});
    ASSERT_EQ(chosen["ok"], true) << chosen.dump();
    ASSERT_EQ(chosen["value"], target);
    ASSERT_EQ(window->dialogs.saves.size(), 1u);
    const auto png = window->eval("return window.__analysisPng;");
    ASSERT_TRUE(png.is_string());
    auto written = window->page_call("plugin:fs|write_file", {{"path", target}, {"base64", png}});
    ASSERT_EQ(written["ok"], true) << written.dump();
    std::ifstream file(target, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), 2000u);
    EXPECT_EQ(be32(20), 2440u);
}

using test::find_dialog;

TEST(GtkDialogs, MessageAnswersTheLabelOfTheButtonChosen) {
    gtk_dialogs dialogs;
    struct row {
        std::optional<std::string> cancel;
        int response;
        std::string expected;
    };
    const std::vector<row> rows = {
        {"Behold", GTK_RESPONSE_OK, "Forkast"},
        {"Behold", GTK_RESPONSE_CANCEL, "Behold"},
        {"Behold", GTK_RESPONSE_DELETE_EVENT, "Behold"},  // Escape or the dialog's close
        {std::nullopt, GTK_RESPONSE_DELETE_EVENT, "Forkast"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.expected + " " + std::to_string(r.response));
        shell::message_dialog d{"Ulagrede endringer", "Vil du forkaste dem?", "warning", "Forkast", r.cancel};
        std::optional<result<std::string>> answer;
        dialogs.show_message(d, [&](result<std::string> a) { answer = std::move(a); });
        GtkWidget* dialog = find_dialog([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); });
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Ulagrede endringer");
        gtk_dialog_response(GTK_DIALOG(dialog), r.response);
        ASSERT_TRUE(pump_until([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->value(), r.expected);
    }
}

TEST(GtkDialogs, SaveAnswersTheChosenPathOrNothing) {
    auto dir = fs::temp_directory_path() / ("zelmo-save-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    gtk_dialogs dialogs;
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        std::optional<result<std::optional<std::string>>> answer;
        dialogs.show_save({"Lagre fargefil", (dir / "farger.json").string(), {{"JSON", {"json"}}}},
                          [&](result<std::optional<std::string>> a) { answer = std::move(a); });
        GtkWidget* dialog = find_dialog([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); });
        ASSERT_NE(dialog, nullptr);
        pump_for(300ms);  // the chooser settles its folder
        gtk_dialog_response(GTK_DIALOG(dialog), accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
        ASSERT_TRUE(pump_until([&] { return answer.has_value(); }));
        ASSERT_TRUE(answer->ok());
        if (accept)
            EXPECT_EQ(answer->value(), std::optional<std::string>((dir / "farger.json").string()));
        else
            EXPECT_FALSE(answer->value().has_value());
    }
    fs::remove_all(dir);
}

// The page's local storage across two processes that share the data folder, each closing its window the way
// the program does. The two halves run as child processes of this test program.
constexpr const char* child_step_variable = "ZELMO_WINDOW_STORAGE_STEP";

TEST(WindowStorageChild, Step) {
    const char* step = std::getenv(child_step_variable);
    if (!step) GTEST_SKIP() << "runs only as a child of LocalStorageSurvivesARestart";
    window_under_test window(std::getenv("ZELMO_WINDOW_STORAGE_DIR"));
    window.wait_for_page();
    if (std::string(step) == "write") {
        window.eval("localStorage.setItem('zelmo:test:v1', 'beholdt'); return null;");
    } else {
        std::cout << "STORED=" << window.eval("return localStorage.getItem('zelmo:test:v1');").dump() << std::endl;
    }
    window.transport->request_close();
    int status = window.transport->run();
    std::cout.flush();
    std::_Exit(status);  // as the program ends after its window closed
}

std::string run_child(const std::string& step, const std::string& dir) {
    std::string command = "ZELMO_WINDOW_STORAGE_STEP=" + step + " ZELMO_WINDOW_STORAGE_DIR='" + dir + "' '" +
                          fs::read_symlink("/proc/self/exe").string() + "' --gtest_filter=WindowStorageChild.Step";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    int status = pipe ? ::pclose(pipe) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    return out;
}

TEST(WindowStorage, LocalStorageSurvivesARestart) {
    auto dir = test_data_dir("storage");
    fs::remove_all(dir);
    run_child("write", dir);
    auto out = run_child("read", dir);
    EXPECT_NE(out.find("STORED=\"beholdt\""), std::string::npos) << out;
    fs::remove_all(dir);
}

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

// The company service's assistant as the page's build expects it (127.0.0.1:18500): an empty history, and one
// answer streamed as chunked newline-delimited JSON in timed pieces, "ø" cut between two of them. Runs only
// inside a private test network (ctest's window.assistant), where that port is ours.
class fake_assistant_service {
public:
    fake_assistant_service() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 18500}) {
        accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~fake_assistant_service() {
        io_.stop();
        thread_.join();
        for (auto& worker : workers_) worker.join();
    }
    std::atomic<int> questions{0};

private:
    void accept() {
        acceptor_.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
            if (ec) return;
            workers_.emplace_back(&fake_assistant_service::serve, this, std::move(socket));
            accept();
        });
    }

    static void send(boost::asio::ip::tcp::socket& socket, const std::string& bytes) {
        boost::system::error_code ec;
        boost::asio::write(socket, boost::asio::buffer(bytes), ec);
    }

    static std::string chunk(const std::string& piece) {
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        return size + piece + "\r\n";
    }

    void serve(boost::asio::ip::tcp::socket socket) {
        timeval limit{2, 0};  // a connection opened ahead of use and never used ends here
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        boost::asio::streambuf in;
        boost::system::error_code ec;
        boost::asio::read_until(socket, in, "\r\n\r\n", ec);
        if (ec) return;
        std::string head(boost::asio::buffers_begin(in.data()), boost::asio::buffers_end(in.data()));
        const std::string method = head.substr(0, head.find(' '));
        const auto path_start = head.find(' ') + 1;
        const std::string path = head.substr(path_start, head.find(' ', path_start) - path_start);
        const std::string cors =
            "Access-Control-Allow-Origin: zelmo://localhost\r\nVary: Origin\r\nConnection: close\r\n";
        if (method == "OPTIONS") {
            send(socket, "HTTP/1.1 204 No Content\r\n" + cors +
                             "Access-Control-Allow-Methods: GET, POST\r\n"
                             "Access-Control-Allow-Headers: Authorization, Content-Type, Accept\r\n\r\n");
            return;
        }
        auto json_reply = [&](int status, const std::string& body) {
            send(socket, "HTTP/1.1 " + std::to_string(status) + " X\r\n" + cors +
                             "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body);
        };
        if (method == "GET" && path == "/api/v3/ai/conversations")
            return json_reply(200, R"({"success":true,"data":[]})");
        if (method != "POST" || path != "/api/v3/ai/chat")
            return json_reply(404, R"({"success":false,"message":"Fant ikke ressursen."})");
        ++questions;
        send(socket,
             "HTTP/1.1 200 OK\r\n" + cors + "Content-Type: application/x-ndjson\r\nTransfer-Encoding: chunked\r\n\r\n");
        const std::string split = R"J({"type":"delta","delta":" fra Blø)J";  // ends inside "ø" (0xC3 0xB8)
        const std::vector<std::string> pieces = {
            R"J({"type":"start","conversation_id":5})J"
            "\n"
            R"J({"type":"delta","delta":"**Hei**"})J"
            "\n",
            split.substr(0, split.size() - 1),
            split.substr(split.size() - 1) + "\"}\n",
            R"J({"type":"delta","delta":" [svar](http://127.0.0.1:9/svar)"})J"
            "\n",
            R"J({"type":"done","conversation_id":5,"message":{"id":9,"content":"**Hei** fra Blø: [svar](http://127.0.0.1:9/svar)","sources":[]}})J"
            "\n",
        };
        for (const auto& piece : pieces) {
            send(socket, chunk(piece));
            std::this_thread::sleep_for(400ms);
        }
        send(socket, "0\r\n\r\n");
    }

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
    std::vector<std::thread> workers_;
};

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

// A VNC server of its own for the viewer: Xvnc on a free loopback port without a password, its desktop painted
// one colour. Ends with the object.
class loopback_vnc_server {
public:
    loopback_vnc_server() {
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
        probe.close();
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 3);
            const std::string rfbport = std::to_string(port);
            ::execlp("Xvnc", "Xvnc", "-displayfd", "3", "-rfbport", rfbport.c_str(), "-localhost", "-SecurityTypes",
                     "None", "-geometry", "800x500", "-depth", "24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(fds[1]);
        char buffer[16] = {};
        const auto got = ::read(fds[0], buffer, sizeof buffer - 1);
        ::close(fds[0]);
        if (got <= 0) throw std::runtime_error("Xvnc did not start");
        display = ":" + std::string(buffer, static_cast<std::size_t>(got)).substr(0, std::string(buffer).find('\n'));
        const std::string paint = "xsetroot -display " + display + " -solid '#1d6b46'";
        if (std::system(paint.c_str()) != 0) throw std::runtime_error(paint);
    }
    ~loopback_vnc_server() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::uint16_t port = 0;
    std::string display;

private:
    pid_t pid_ = -1;
};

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
