// The desktop window under a virtual display: the page from the custom scheme, calls through the message handler
// checked against the permission table, outside links, the navigation rule, closing, and storage across restarts.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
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
#include <mutex>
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
#include "support/open_entries.h"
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
    EXPECT_NE(policy.get<std::string>().find("object-src 'none'; base-uri 'none'; form-action 'none'"),
              std::string::npos);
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

// Loopback is the page's only where it calls: a listener on another loopback port gets no request by fetch, beacon
// or EventSource (each carrying what a page would steal), while a WebSocket to it still connects, as the VNC
// bridge's, on a port chosen at run time, must.
TEST_F(WindowTransport, OtherLoopbackPortsGetWebSocketsOnly) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto port = acceptor.local_endpoint().port();
    std::mutex mutex;
    std::vector<std::string> requests;  // the method and path of each, as they come
    std::function<void()> accept_next = [&] {
        auto peer = std::make_shared<boost::asio::ip::tcp::socket>(io);
        acceptor.async_accept(*peer, [&, peer](boost::system::error_code ec) {
            if (ec) return;
            accept_next();
            auto buffer = std::make_shared<boost::asio::streambuf>();
            boost::asio::async_read_until(*peer, *buffer, "\r\n",
                                          [&, peer, buffer](boost::system::error_code rec, std::size_t) {
                                              if (rec) return;
                                              std::istream in(buffer.get());
                                              std::string method, path;
                                              in >> method >> path;
                                              std::lock_guard lock(mutex);
                                              requests.push_back(method + " " + path);
                                          });
        });
    };
    accept_next();
    auto work = boost::asio::make_work_guard(io);
    std::thread server([&] { io.run(); });
    auto seen = [&] {
        std::lock_guard lock(mutex);
        return requests;
    };

    window->eval("window.__outcomes = null; const base = 'http://127.0.0.1:" + std::to_string(port) + R"JS(';
        (async () => {
          const outcomes = { beacon: navigator.sendBeacon(base + '/beacon', 'hemmelig') };
          outcomes.fetch = await fetch(base + '/fetch', { method: 'POST', body: 'hemmelig' }).then(
            () => 'svar', () => 'ingen');
          outcomes.events = await new Promise((done) => {
            const source = new EventSource(base + '/events');
            source.onopen = () => { source.close(); done('åpen'); };
            source.onerror = () => { source.close(); done('ingen'); };
          });
          outcomes.socket = await new Promise((done) => {
            const socket = new WebSocket(base.replace('http:', 'ws:') + '/socket');
            socket.onopen = () => { socket.close(); done('åpen'); };
            socket.onerror = socket.onclose = () => done('lukket');
          });
          window.__outcomes = outcomes;
        })();
        return null;)JS");
    const bool socket_came = pump_until(
        [&] {
            auto r = seen();
            return std::ranges::find(r, "GET /socket") != r.end();
        },
        60s);
    EXPECT_TRUE(window->wait_for("window.__outcomes !== null", true, 60s));
    io.stop();
    server.join();
    EXPECT_TRUE(socket_came);
    EXPECT_EQ(seen(), std::vector<std::string>{"GET /socket"});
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
    std::thread server([&] { io.run_for(zelmo::test::scaled(3s)); });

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
    pump_until([&] { return !window->links.opened.empty(); }, 5s);
    pump_for(1500ms);
    EXPECT_EQ(window->eval("return location.href;"), before);
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(window->links.opened, std::vector<std::string>{outside + "?lenke"});
    server.join();
}

TEST_F(WindowTransport, ACloseRequestAsksThePageWhileItListensAndDestroyCloses) {
    count_close_requests(*window);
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

// The data folder holds the page's local storage, the sign-in's token among it, and the cache folder what the page
// showed. WebKit makes its folders and files with the process's umask (0755 and 0644 under the usual 022), so any
// user of the machine could read them where the folder above them lets them through: both folders are the user's
// alone, and what an earlier start left open in them is narrowed.
TEST(WindowStorage, TheDataFolderHoldingTheSignInIsTheUsersAlone) {
    const auto old_mask = ::umask(022);
    const auto cache = fs::path(g_get_user_cache_dir()) / shell::assemble_config()->identifier / "webview";
    struct folder_case {
        const char* what;
        bool made_before;  // left open (0755, files 0644) by an earlier start of the program
    } cases[] = {{"new folders", false}, {"folders an earlier start left open", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dir = fs::path(test_data_dir(std::string("private-") + (c.made_before ? "old" : "new")));
        fs::remove_all(dir);
        fs::remove_all(cache);
        if (c.made_before) {
            zelmo::testing::leave_open(dir, "eldre.sqlite3", "eldre");
            zelmo::testing::leave_open(cache, "eldre.cache", "eldre");
        }
        {
            window_under_test window(dir);
            window.wait_for_page();
            window.eval("localStorage.setItem('zelmo:test:v1', 'hemmelig'); return null;");
        }
        pump_for(100ms);
        for (const auto& folder : {dir, cache}) {
            EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
            if (c.made_before)
                for (const auto& earlier : {folder / "eldre", folder / "eldre.sqlite3", folder / "eldre.cache"})
                    if (fs::exists(earlier))
                        EXPECT_EQ(zelmo::testing::open_entries(earlier), std::vector<std::string>{});
        }
        fs::remove_all(dir);
    }
    ::umask(old_mask);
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

}  // namespace
}  // namespace zelmo::window
