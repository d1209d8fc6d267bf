#include "shell/window/input_order.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace zelmo::window {

const std::string_view input_count_script = R"JS((() => {
  const seen = [0, 0];
  const count = (kind) => (event) => { if (event.isTrusted) seen[kind] += 1; };
  window.addEventListener('keydown', count(0), true);
  window.addEventListener('keyup', count(0), true);
  window.addEventListener('mousedown', count(1), true);
  globalThis.__zelmoInputSeen = () => seen.join(' ');
})();)JS";

namespace {

constexpr std::string_view ask_count = "globalThis.__zelmoInputSeen ? globalThis.__zelmoInputSeen() : ''";
// How often the page is asked while input waits, and after input while none does.
constexpr guint waiting_poll_ms = 10;
constexpr guint settling_poll_ms = 50;
// Input waits at most this long after the page's counters last moved.
constexpr gint64 give_up_us = 1'000'000;

bool is_key(GdkEventType type) { return type == GDK_KEY_PRESS || type == GDK_KEY_RELEASE; }

bool is_press(GdkEventType type) {
    return type == GDK_BUTTON_PRESS || type == GDK_2BUTTON_PRESS || type == GDK_3BUTTON_PRESS;
}

// The input whose order against the keys matters; anything else (scrolling, crossing, focus) goes at once.
bool is_ordered(GdkEventType type) {
    return is_key(type) || is_press(type) || type == GDK_BUTTON_RELEASE || type == GDK_MOTION_NOTIFY;
}

// A key event told apart from another: WebKit gives a key the page left alone back to GTK as a copy of itself,
// which reaches the view again and must not count twice nor wait.
struct key_stamp {
    GdkEventType type = GDK_NOTHING;
    guint32 time = 0;
    guint16 keycode = 0;
    bool operator==(const key_stamp&) const = default;
};

// WebKit makes no mousedown of a press that GDK follows with its double- or triple-press event: that one stands
// for both.
bool stands_before_multi_press(const GdkEvent* event, const GdkEvent* next) {
    return event->type == GDK_BUTTON_PRESS && next &&
           (next->type == GDK_2BUTTON_PRESS || next->type == GDK_3BUTTON_PRESS);
}

key_stamp stamp_of(const GdkEvent* event) { return {event->type, event->key.time, event->key.hardware_keycode}; }

// One kind of input the page counts (key events; pointer presses): how many went to WebKit, and how many of those
// the page is known to have seen.
struct tally {
    std::uint64_t sent = 0;
    std::uint64_t confirmed = 0;
    std::uint64_t base = 0;  // `sent` when the page's counter stood at zero (arithmetic modulo 2^64)

    bool on_their_way() const { return confirmed < sent; }
    void seen(std::uint64_t count) {
        if (base + count > sent) base = sent - count;  // more than was sent: a counter from before this one
        confirmed = std::max(confirmed, base + count);
    }
    // What is left will not be counted (or a new document counts from zero).
    void settle(std::uint64_t count) {
        confirmed = sent;
        base = sent - count;
    }
};

struct page_counts {
    std::uint64_t keys = 0, presses = 0;
    bool operator==(const page_counts&) const = default;
};

std::optional<page_counts> read_counts(JSCValue* value) {
    if (!value || !jsc_value_is_string(value)) return std::nullopt;
    gchar* text = jsc_value_to_string(value);
    page_counts counts;
    const bool read = std::sscanf(text, "%" SCNu64 " %" SCNu64, &counts.keys, &counts.presses) == 2;
    g_free(text);
    return read ? std::optional(counts) : std::nullopt;
}

struct order_keeper {
    order_keeper(WebKitWebView* view, std::string world) : view(view), world(std::move(world)) {}
    order_keeper(const order_keeper&) = delete;
    order_keeper& operator=(const order_keeper&) = delete;

    WebKitWebView* view;
    std::string world;
    GCancellable* cancellable = g_cancellable_new();

    tally keys, presses;
    std::optional<page_counts> last_counts;  // the page's answer before
    gint64 last_progress_us = 0;             // when the page's counters last moved, or input began to wait
    // Keys handed over that the page has not yet been seen to count (their number in keys.sent), for telling
    // WebKit's copies apart: WebKit hands a key back right after the page handled it, so before the page's next
    // answer counts it.
    std::deque<std::pair<std::uint64_t, key_stamp>> unconfirmed_keys;
    std::deque<GdkEvent*> held;  // waiting input, in its order
    bool replaying = false;
    bool asking = false;  // a question to the page is out
    guint poll_source = 0;

    ~order_keeper() {
        g_cancellable_cancel(cancellable);
        g_object_unref(cancellable);
        if (poll_source) g_source_remove(poll_source);
        for (auto* event : held) gdk_event_free(event);
    }

    bool on_their_way() const { return keys.on_their_way() || presses.on_their_way(); }

    // `next`: the event after it, which WebKit looks at for a press.
    void handed_over(const GdkEvent* event, const GdkEvent* next) {
        if (is_key(event->type)) {
            ++keys.sent;
            unconfirmed_keys.emplace_back(keys.sent, stamp_of(event));
        } else if (is_press(event->type) && !stands_before_multi_press(event, next)) {
            ++presses.sent;
        } else {
            return;
        }
        if (held.empty()) {
            last_progress_us = g_get_monotonic_time();
            ask_after(settling_poll_ms);
        }
    }

    bool handed_back(const GdkEvent* event) const {
        const auto stamp = stamp_of(event);
        return std::any_of(unconfirmed_keys.begin(), unconfirmed_keys.end(),
                           [&](const auto& key) { return key.second == stamp; });
    }

    // Whether `event` must wait now: a press while keys are on their way; and while anything waits, everything
    // after it, and while a press let go after waiting is on its way, everything after that press too.
    bool must_wait(const GdkEvent* event, bool after_wait) const {
        if (is_press(event->type) && keys.on_their_way()) return true;
        return after_wait && presses.on_their_way();
    }

    // True when the event waits (and is kept); false when it goes on to WebKit now.
    bool on_event(GdkEvent* event) {
        if (!is_ordered(event->type)) return false;
        if (replaying) return false;
        if (is_key(event->type) && handed_back(event)) return false;
        if (held.empty() && !must_wait(event, false)) {
            GdkEvent* next = is_press(event->type) ? gdk_event_peek() : nullptr;
            handed_over(event, next);
            if (next) gdk_event_free(next);
            return false;
        }
        if (held.empty()) {
            last_progress_us = g_get_monotonic_time();
            if (poll_source) g_source_remove(std::exchange(poll_source, 0));
            ask_after(0);
        }
        held.push_back(gdk_event_copy(event));
        return true;
    }

    // Lets the waiting input go in its order, up to the next event that must still wait. A press let go here is
    // waited for as well: WebKit sends pointer events one at a time too, and keys after the press would overtake
    // it while the page still works on the one before.
    void release() {
        while (!held.empty()) {
            GdkEvent* event = held.front();
            if (must_wait(event, true)) return ask_after(waiting_poll_ms);
            held.pop_front();
            // WebKit would look for the double press in GDK's queue, where it is not now: the press it stands for
            // is left out here as WebKit leaves it out.
            const GdkEvent* next = held.empty() ? nullptr : held.front();
            if (!stands_before_multi_press(event, next)) {
                handed_over(event, next);
                replaying = true;
                gtk_widget_event(GTK_WIDGET(view), event);
                replaying = false;
            }
            gdk_event_free(event);
        }
    }

    void ask_after(guint ms) {
        if (asking || poll_source) return;
        if (ms == 0) return ask();
        poll_source = g_timeout_add(
            ms,
            +[](gpointer data) {
                auto* self = static_cast<order_keeper*>(data);
                self->poll_source = 0;
                self->ask();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    void ask() {
        asking = true;
        webkit_web_view_evaluate_javascript(
            view, ask_count.data(), static_cast<gssize>(ask_count.size()), world.c_str(), nullptr, cancellable,
            +[](GObject* source, GAsyncResult* res, gpointer data) {
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
                const bool gone = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                auto counts = read_counts(value);
                if (value) g_object_unref(value);
                if (error) g_error_free(error);
                if (gone) return;  // the view and this keeper are gone
                auto* self = static_cast<order_keeper*>(data);
                self->asking = false;
                self->answered(counts);
            },
            this);
    }

    void answered(std::optional<page_counts> counts) {
        const gint64 now = g_get_monotonic_time();
        if (counts) {
            if (counts != last_counts) last_progress_us = now;
            last_counts = counts;
            keys.seen(counts->keys);
            presses.seen(counts->presses);
        }
        if (on_their_way() && now - last_progress_us > give_up_us) {
            // The page's counters stand still: what is left will not be counted.
            keys.settle(counts ? counts->keys : 0);
            presses.settle(counts ? counts->presses : 0);
        }
        while (!unconfirmed_keys.empty() && unconfirmed_keys.front().first <= keys.confirmed)
            unconfirmed_keys.pop_front();
        release();
        if (held.empty() && on_their_way()) ask_after(settling_poll_ms);
    }

    // A new document in the top frame: its counters start at zero, and input it missed is not waited for.
    void document_replaced() {
        keys.settle(0);
        presses.settle(0);
        last_counts.reset();
        release();
    }
};

gboolean on_ordered_input(GtkWidget*, GdkEvent* event, gpointer data) {
    return static_cast<order_keeper*>(data)->on_event(event) ? TRUE : FALSE;
}

void on_document_load(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<order_keeper*>(data)->document_replaced();
}

}  // namespace

void keep_input_order(WebKitWebView* view, const char* world) {
    auto* keeper = new order_keeper(view, world);
    g_object_set_data_full(G_OBJECT(view), "zelmo-input-order", keeper,
                           [](gpointer p) { delete static_cast<order_keeper*>(p); });
    g_signal_connect(view, "event", G_CALLBACK(on_ordered_input), keeper);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_document_load), keeper);
}

}  // namespace zelmo::window
