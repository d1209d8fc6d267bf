#pragma once
// Runs the GTK main loop in window tests: until a condition holds, for a span, or until a dialog shows.
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <thread>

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

}  // namespace zelmo::window::test
