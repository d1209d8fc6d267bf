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
#include "window/page_driver.h"

namespace zelmo::window::test {

using namespace std::chrono_literals;

using testing::pump_for;
using testing::pump_until;

// The open toplevel window that `is_wanted` picks, once it shows; null when none shows within the limit.
template <class Check>
GtkWidget* find_dialog(Check is_wanted) {
    GtkWidget* found = nullptr;
    pump_until([&] {
        GList* all = gtk_window_list_toplevels();
        for (GList* w = all; w; w = w->next)
            if (is_wanted(GTK_WIDGET(w->data)) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                found = GTK_WIDGET(w->data);
        g_list_free(all);
        return found != nullptr;
    });
    return found;
}

// Evaluates an async function body in the window's page; its JSON result.
inline nlohmann::ordered_json eval_in(window_transport& transport, const std::string& body) {
    return testing::evaluate_json(transport, body);
}

// Runs the main loop until the page's `expression` has the value `expected`.
inline bool wait_in(window_transport& transport, const std::string& expression, const nlohmann::ordered_json& expected,
                    std::chrono::milliseconds limit = 20s) {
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
