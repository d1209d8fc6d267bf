#pragma once
// Shared pieces of the window tests: running the GTK main loop (until a condition holds, for a span, until a dialog
// shows), scripts evaluated in the page, and a link opener that only records.
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shell/services/link_opener.h"
#include "shell/window/window_transport.h"

namespace zelmo::window::test {

using namespace std::chrono_literals;

// Runs the main loop until `done` holds or `limit` passes.
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        if (!g_main_context_pending(nullptr)) std::this_thread::sleep_for(5ms);
    }
    return true;
}

inline void pump_for(std::chrono::milliseconds span) {
    pump_until([] { return false; }, span);
}

// The open toplevel window that `is_wanted` picks, once it shows; null when none shows within the limit.
template <class Check>
GtkWidget* find_dialog(Check is_wanted) {
    GtkWidget* found = nullptr;
    pump_until([&] {
        GList* all = gtk_window_list_toplevels();
        for (GList* w = all; w; w = w->next)
            if (is_wanted(GTK_WIDGET(w->data)) && gtk_widget_get_visible(GTK_WIDGET(w->data))) found = GTK_WIDGET(w->data);
        g_list_free(all);
        return found != nullptr;
    });
    return found;
}

// Evaluates an async function body in the window's page; its JSON result.
inline nlohmann::ordered_json eval_in(window_transport& transport, const std::string& body) {
    std::optional<result<std::string>> out;
    transport.evaluate(body, [&](result<std::string> r) { out = std::move(r); });
    if (!pump_until([&] { return out.has_value(); })) throw std::runtime_error("script did not finish: " + body);
    if (!out->ok()) throw std::runtime_error("script failed: " + out->error_message());
    return nlohmann::ordered_json::parse(out->value());
}

// Runs the main loop until the page's `expression` has the value `expected`.
inline bool wait_in(window_transport& transport, const std::string& expression,
                    const nlohmann::ordered_json& expected, std::chrono::milliseconds limit = 20s) {
    return pump_until([&] { return eval_in(transport, "return " + expression + ";") == expected; }, limit);
}

class recording_launcher final : public shell::url_launcher {
public:
    status open(const std::string& target) override {
        opened.push_back(target);
        return ok_v;
    }
    std::vector<std::string> opened;
};

}  // namespace zelmo::window::test
