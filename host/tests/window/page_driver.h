#pragma once
// Driving the real window from a test program on the GTK main thread: running the main loop until something holds,
// and evaluating script in the page with its JSON result. Shared by the window tests and the soak run.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "shell/window/window_transport.h"
#include "support/test_time.h"

namespace zelmo::window::testing {

using namespace std::chrono_literals;

// Runs the main loop until `done` holds or `span` passes (as it is: a pause, not a limit).
inline bool pump_within(const std::function<bool()>& done, std::chrono::milliseconds span) {
    auto deadline = std::chrono::steady_clock::now() + span;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        if (!g_main_context_pending(nullptr)) std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Runs the main loop until `done` holds or `limit`, a quiet machine's, has passed scaled (support/test_time.h). Every
// wait of the window tests (wait_for, evaluate_json) ends here.
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    return pump_within(done, zelmo::test::scaled(limit));
}

inline void pump_for(std::chrono::milliseconds span) {
    pump_within([] { return false; }, span);
}

// Runs the shell command (xdotool's real X events, for one) on a thread of its own while the window's main loop goes
// on; its run time in ms.
inline double run_beside_main_loop(const std::string& command) {
    std::atomic<bool> done = false;
    auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        if (std::system(command.c_str()) != 0) std::cerr << "failed: " << command << "\n";
        done = true;
    });
    pump_until([&] { return done.load(); }, std::chrono::seconds(120));
    worker.join();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Evaluates an async function body in the page; its JSON result. Throws when the script fails or hangs.
inline nlohmann::ordered_json evaluate_json(window_transport& transport, const std::string& body,
                                            std::chrono::milliseconds limit = 20s) {
    // Shared with the callback, which may still come after this has given up waiting.
    auto out = std::make_shared<std::optional<result<std::string>>>();
    transport.evaluate(body, [out](result<std::string> r) { *out = std::move(r); });
    if (!pump_until([&] { return out->has_value(); }, limit))
        throw std::runtime_error("script did not finish: " + body);
    if (!(*out)->ok()) throw std::runtime_error("script failed: " + (*out)->error_message());
    return nlohmann::ordered_json::parse((*out)->value());
}

// The window's web view.
inline WebKitWebView* web_view_of(window_transport& transport) {
    return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(transport.gtk_window())));
}

}  // namespace zelmo::window::testing
