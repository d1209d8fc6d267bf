// A long run of the real window doing what a person does all day: sign in and out (both sample users), open, switch
// and close tabs across the menus, move the pointer and turn the wheel over each page, resize the window through the
// narrow widths and back to maximized, open and close the version dialog, and open and cancel the release page's file
// chooser. Counts every end of the page's web process and every reload of the page; any of them fails the run.
// Reads the host's and the web process's anonymous resident memory every minute; growth beyond memory_watch's allowance
// after the first minutes fails the run too.
//
// Run by window_soak.sh (on a private display, beside the stand-in, in the test network) and, for a few minutes, by
// the window tests.
// Usage: window_soak MINUTES
// For finding what makes memory grow, a round can be cut down (all of it by default):
//   ZELMO_SOAK_STEPS=sign-in,routes,wheel,tabs,close,resize,dialog,chooser   the steps a round takes; without
//                        sign-in the first round signs in and every reading is taken signed in; "wait" waits ten
//                        seconds, "eval" asks the page for a missing element for ten seconds, "stay-out" never
//                        signs in
//   ZELMO_SOAK_ROUTES=/kart,/hjem   the routes walked (eight a round, in turn)
//   ZELMO_SOAK_SMAPS=DIR            a copy of the web process's /proc/PID/smaps at every reading
//   ZELMO_SOAK_OBJECTS=1            with every reading, the script engine's objects whose count changed since the
//                                   first reading after the settling time
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "window/memory_watch.h"
#include "window/page_walker.h"
#include "window/program_window.h"

namespace {

using namespace zelmo;
using namespace zelmo::window::testing;
using json = nlohmann::ordered_json;
using steady = std::chrono::steady_clock;

struct user {
    const char* email;
    const char* password;
    bool admin;
};
const user users[] = {{"ola.nordmann@zelmo.no", "zelmo-demo", false}, {"kari.admin@zelmo.no", "zelmo-admin", true}};
const char* all_routes[] = {"/hjem", "/kart", "/dokumenter", "/service", "/tools/", "/support", "/sok/", "/profil"};
constexpr std::size_t routes_per_round = std::size(all_routes);
const int widths[] = {500, 620, 700, 850, 1200};

// The comma-separated items of the environment variable `name`; `fallback` when it is not set or names none.
std::vector<std::string> list_from_environment(const char* name, std::vector<std::string> fallback) {
    const char* value = std::getenv(name);
    if (!value) return fallback;
    std::vector<std::string> items;
    std::istringstream in(value);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items.empty() ? fallback : items;
}

struct soak : page_walker {
    int terminated = 0;  // web process ends the view reported
    int loads = 0;       // page loads committed; each after the first loses what was on the page
    int file_choosers = 0, dialogs = 0, resizes = 0, sign_ins = 0, tab_switches = 0, tabs_closed = 0;

    memory_watch memory;
    const std::vector<std::string> routes =
        list_from_environment("ZELMO_SOAK_ROUTES", {std::begin(all_routes), std::end(all_routes)});
    const std::set<std::string> steps = [] {
        auto items = list_from_environment(
            "ZELMO_SOAK_STEPS", {"sign-in", "routes", "wheel", "tabs", "close", "resize", "dialog", "chooser"});
        return std::set<std::string>(items.begin(), items.end());
    }();
    bool takes(const char* step) const { return steps.contains(step); }
    bool stays_signed_in = false;  // without the sign-in step: signed in once, for the whole run

    int reloads() const { return loads > 1 ? loads - 1 : 0; }

    double minutes_since_start() const { return std::chrono::duration<double>(steady::now() - start).count() / 60; }

    // Once a minute has passed since the last reading, at the end of a round (signed out, on the sign-in page), so
    // that every reading finds the page in the same state, and right after the web process collected its garbage and
    // gave its free pages back (the soak's extension, soak_collect_extension.cpp): a reading taken without that says
    // more about when the script engine last collected than about what the page holds.
    double next_reading = 1;
    void read_memory_when_due(bool last = false) {
        const double minutes = minutes_since_start();
        if (!last && minutes < next_reading) return;
        next_reading = std::floor(minutes) + 1;
        const bool collected = collect();
        const memory_reading r = memory.read(minutes);
        if (const char* dir = std::getenv("ZELMO_SOAK_SMAPS")) keep_smaps(dir, minutes);
        char text[160];
        if (collected)
            std::snprintf(text, sizeof text, "memory: host %.0f MiB, web process %.0f MiB (script heap %.0f MiB)",
                          r.host_mib, r.web_mib, script_heap.value("heapSize", 0.0) / (1 << 20));
        else
            std::snprintf(text, sizeof text, "memory: host %.0f MiB, web process %.0f MiB (not collected)", r.host_mib,
                          r.web_mib);
        log(text);
        if (collected && std::getenv("ZELMO_SOAK_OBJECTS")) log_object_counts(minutes);
    }

    nlohmann::json settled_counts;
    void log_object_counts(double minutes) {
        const nlohmann::json counts = script_heap.value("objectTypeCounts", nlohmann::json::object());
        if (settled_counts.is_null() && minutes >= memory_watch::settle_minutes) settled_counts = counts;
        std::vector<std::pair<int, std::string>> changes;
        if (settled_counts.is_object())
            for (const auto& [type, count] : counts.items())
                if (int d = count.get<int>() - settled_counts.value(type, 0); d != 0) changes.emplace_back(d, type);
        std::sort(changes.begin(), changes.end(), std::greater<>());
        char text[200];
        std::snprintf(text, sizeof text, "objects %d, extra memory %.1f MiB, malloc in use %.1f MiB, free %.1f MiB;",
                      script_heap.value("objectCount", 0), script_heap.value("extraMemorySize", 0.0) / (1 << 20),
                      script_heap.value("mallocInUse", 0.0) / (1 << 20),
                      script_heap.value("mallocFree", 0.0) / (1 << 20));
        std::string line = text;
        for (std::size_t i = 0; i < changes.size() && i < 12; ++i)
            line += " " + changes[i].second + " " + std::to_string(changes[i].first);
        log(line);
    }

    void keep_smaps(const std::string& dir, double minutes) {
        std::filesystem::create_directories(dir);
        for (pid_t pid : descendants_named(::getpid(), "WebKitWebProc")) {
            std::ifstream from("/proc/" + std::to_string(pid) + "/smaps");
            std::ofstream(dir + "/" + std::to_string(int(minutes * 10)) + "-" + std::to_string(pid)) << from.rdbuf();
        }
    }

    int collections = 0;         // answers of the web process's extension
    nlohmann::json script_heap;  // the script engine's figures of the last answer
    bool collect() {
        const int before = collections;
        webkit_web_view_send_message_to_page(
            web_view_of(transport), webkit_user_message_new("collect", nullptr), nullptr,
            +[](GObject* view, GAsyncResult* result, gpointer data) {
                WebKitUserMessage* reply =
                    webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
                if (!reply) return;
                auto* s = static_cast<soak*>(data);
                GVariant* figures = webkit_user_message_get_parameters(reply);
                s->script_heap =
                    nlohmann::json::parse(figures ? g_variant_get_string(figures, nullptr) : "{}", nullptr, false);
                if (!s->script_heap.is_object()) s->script_heap = nlohmann::json::object();
                g_object_unref(reply);
                ++s->collections;
            },
            this);
        return pump_until([&] { return collections > before; }, 30s);
    }

    // The pointer over the page and the wheel turning, as a person reads a long page.
    void scroll_and_hover(int round) {
        auto [x, y] = view_origin();
        const int width = gtk_widget_get_allocated_width(GTK_WIDGET(web_view_of(transport)));
        const int height = gtk_widget_get_allocated_height(GTK_WIDGET(web_view_of(transport)));
        for (int step = 0; step < 6; ++step) {
            const int px = x + width * (2 + (round + step) % 6) / 9, py = y + height * (2 + step % 5) / 8;
            const std::string command = "xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) +
                                        " click --repeat 4 --delay 30 " + (step < 3 ? "5" : "4");
            if (std::system(command.c_str()) != 0) return log("xdotool failed");
            pump_for(250ms);
        }
    }

    void switch_tabs() {
        int count = eval("return document.querySelectorAll('.workspace-tab-button').length;").get<int>();
        for (int i = 0; i < count; ++i) {
            eval("document.querySelectorAll('.workspace-tab-button')[" + std::to_string(i) +
                 "]?.click(); return null;");
            pump_for(400ms);
            ++tab_switches;
        }
    }

    // Every other tab closed by its button, one after the other: what the closed pages held must go with them.
    void close_tabs() {
        const int count = eval("return document.querySelectorAll('.workspace-tab-close').length;").get<int>();
        for (int i = count - 1; i > 0; --i) {
            if (i % 2 == 0) continue;
            eval("document.querySelectorAll('.workspace-tab-close')[" + std::to_string(i) + "]?.click(); return null;");
            pump_for(400ms);
            ++tabs_closed;
        }
    }

    void resize(int round) {
        GtkWindow* window = GTK_WINDOW(transport.gtk_window());
        gtk_window_unmaximize(window);
        for (int i = 0; i < 3; ++i) {
            gtk_window_resize(window, widths[(round + i) % std::size(widths)], 700 + 50 * i);
            pump_for(700ms);
            ++resizes;
        }
        gtk_window_maximize(window);
        pump_for(700ms);
    }

    void version_dialog() {
        eval("document.querySelector('.version-open')?.click(); return null;");
        if (!wait_for("document.querySelector('[role=dialog]')", 5s)) return log("the version dialog did not open");
        pump_for(1000ms);
        eval(R"JS(
            const dialog = document.querySelector('[role=dialog]');
            dialog.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
            if (document.querySelector('[role=dialog]'))
              [...dialog.querySelectorAll('button')].find((b) => /Lukk/.test(b.textContent + (b.getAttribute('aria-label') ?? '')))?.click();
            return null;)JS");
        if (wait_for("!document.querySelector('[role=dialog]')", 5s))
            ++dialogs;
        else
            log("the version dialog did not close");
    }

    void file_chooser() {
        go("/admin/updates");
        if (!wait_for("document.querySelector('[data-testid=installer-input]')", 10s))
            return log("the release page has no file tile");
        // The input is hidden: its tile is what a person clicks.
        click_element("document.querySelector('[data-testid=installer-input]').parentElement");
        GtkWidget* chooser = nullptr;
        pump_until(
            [&] {
                GList* all = gtk_window_list_toplevels();
                for (GList* w = all; w; w = w->next)
                    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                        chooser = GTK_WIDGET(w->data);
                g_list_free(all);
                return chooser != nullptr;
            },
            10s);
        if (!chooser) return log("the file chooser did not open");
        pump_for(800ms);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        pump_for(500ms);
        ++file_choosers;
    }

    void round(int n) {
        const user& who = users[(takes("sign-in") ? n : 1) % 2];
        if (takes("wait")) pump_for(10s);
        if (takes("eval")) wait_for("document.querySelector('#no-such-element')", 10s);
        if (takes("stay-out")) return;
        if (!stays_signed_in && sign_in(who.email, who.password)) {
            ++sign_ins;
            stays_signed_in = !takes("sign-in");
        }
        for (std::size_t i = 0; takes("routes") && i < routes_per_round; ++i) {
            go(routes[(n + i) % routes.size()]);
            if (takes("wheel")) scroll_and_hover(n + static_cast<int>(i));
        }
        if (takes("tabs")) switch_tabs();
        if (takes("close")) close_tabs();
        if (takes("resize")) resize(n);
        if (takes("dialog")) version_dialog();
        if (who.admin && takes("chooser")) file_chooser();
        if (!stays_signed_in) sign_out();
    }
};

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 30.0;
    if (!gtk_init_check(&argc, &argv)) {
        std::cerr << "window_soak needs a display\n";
        return 2;
    }
    program_window program;
    if (!program.open()) return 2;
    window::window_transport& transport = *program.transport;

    soak run{{transport}};
    // The soak's extension goes into the web process that comes after the window's first one.
    WebKitWebView* view = web_view_of(transport);
    if (!run.wait_for("document.getElementById('startup-screen') === null", 60s) ||
        !pump_until([&] { return !webkit_web_view_is_loading(view); }, 60s)) {
        run.log("the page did not start");
        return 1;
    }
    webkit_web_context_set_web_extensions_directory(webkit_web_view_get_context(view), ZELMO_SOAK_EXTENSIONS);
    webkit_web_view_terminate_web_process(view);
    pump_for(2s);
    if (!run.wait_for("document.getElementById('startup-screen') === null", 60s) || !run.collect()) {
        run.log("the page did not start with the soak's extension");
        return 1;
    }
    run.start = steady::now();
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
                         auto* s = static_cast<soak*>(data);
                         ++s->terminated;
                         s->log("the web process ended (reason " + std::to_string(static_cast<int>(reason)) + ")");
                     }),
                     &run);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         auto* s = static_cast<soak*>(data);
                         if (event != WEBKIT_LOAD_COMMITTED || ++s->loads == 1) return;
                         s->log("the page was loaded again (reload " + std::to_string(s->reloads()) + ")");
                     }),
                     &run);
    // For comparison only: the web view's former setting, accelerated compositing always on.
    if (std::getenv("ZELMO_SOAK_COMPOSITING"))
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(web_view_of(transport)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    if (!run.wait_for("document.getElementById('startup-screen') === null", 60s)) {
        run.log("the page did not start");
        return 1;
    }
    const auto end =
        run.start + std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(minutes * 60));
    int rounds = 0;
    while (steady::now() < end) {
        try {
            run.round(rounds);
        } catch (const std::exception& e) {
            run.log(std::string("round failed: ") + e.what());
            pump_for(2s);
        }
        ++rounds;
        run.log("round " + std::to_string(rounds) + " done");
        run.read_memory_when_due();
    }
    run.log("finished: " + std::to_string(rounds) + " rounds, " + std::to_string(run.sign_ins) + " sign-ins, " +
            std::to_string(run.tab_switches) + " tab switches, " + std::to_string(run.tabs_closed) + " tabs closed, " +
            std::to_string(run.resizes) + " resizes, " + std::to_string(run.dialogs) + " dialogs, " +
            std::to_string(run.file_choosers) + " file choosers; " + std::to_string(run.terminated) +
            " web process ends, " + std::to_string(run.reloads()) + " reloads");
    run.read_memory_when_due(true);
    const auto [memory_line, memory_flat] = run.memory.verdict();
    run.log(memory_line);
    const bool passed = run.terminated == 0 && run.reloads() == 0 && memory_flat;
    std::printf("SOAK %s\n", passed ? "PASSED" : "FAILED");
    std::fflush(stdout);
    std::_Exit(passed ? 0 : 1);
}
