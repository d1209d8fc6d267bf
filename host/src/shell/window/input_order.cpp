#include "shell/window/input_order.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace zelmo::window {

namespace {

constexpr const char* key_seen_handler = "zelmoKeySeen";
constexpr const char* button_seen_handler = "zelmoButtonSeen";

// Every frame, at document start, in the isolated world: the page's own scripts can neither see nor fake it.
constexpr std::string_view count_script = R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const keys = handlers && handlers.zelmoKeySeen, buttons = handlers && handlers.zelmoButtonSeen;
  if (!keys || !buttons) return;
  const tell = (handler) => (event) => { if (event.isTrusted) handler.postMessage(0); };
  window.addEventListener('keydown', tell(keys), true);
  window.addEventListener('keyup', tell(keys), true);
  window.addEventListener('mousedown', tell(buttons), true);
  window.addEventListener('mouseup', tell(buttons), true);
})();)JS";

// Answers in a row with nothing counted before the rest on its way is taken as uncounted. One answer lets WebKit
// pass on the next event of a line it held back (a press behind a pointer move, a release, another move), so this
// is more than such a line holds between two counted events.
constexpr int uncounted_after_answers = 4;
// Key events kept for telling WebKit's copies apart (see handed_back).
constexpr std::size_t recent_keys_kept = 256;

bool is_key(GdkEventType type) { return type == GDK_KEY_PRESS || type == GDK_KEY_RELEASE; }

bool is_press(GdkEventType type) {
    return type == GDK_BUTTON_PRESS || type == GDK_2BUTTON_PRESS || type == GDK_3BUTTON_PRESS;
}

bool is_button(GdkEventType type) { return is_press(type) || type == GDK_BUTTON_RELEASE; }

// The input whose order against the keys matters; anything else (scrolling, crossing, focus) goes at once.
bool is_ordered(GdkEventType type) { return is_key(type) || is_button(type) || type == GDK_MOTION_NOTIFY; }

struct key_stamp {
    GdkEventType type = GDK_NOTHING;
    guint32 time = 0;
    guint16 keycode = 0;
    bool operator==(const key_stamp&) const = default;
};

key_stamp stamp_of(const GdkEvent* event) { return {event->type, event->key.time, event->key.hardware_keycode}; }

// WebKit makes no mousedown of a press that GDK follows with its double- or triple-press event: that one stands
// for both.
bool stands_before_multi_press(const GdkEvent* event, const GdkEvent* next) {
    return event->type == GDK_BUTTON_PRESS && next &&
           (next->type == GDK_2BUTTON_PRESS || next->type == GDK_3BUTTON_PRESS);
}

// One kind of input the page counts: how many went to WebKit, and how many of those the page has told of.
struct tally {
    std::uint64_t sent = 0;
    std::uint64_t seen = 0;

    bool on_their_way() const { return seen < sent; }
    void counted() {
        if (seen < sent) ++seen;  // more than was sent: input counted that went before the keeper (the first page)
    }
    void settle() { seen = sent; }
};

struct order_keeper {
    order_keeper(WebKitWebView* view, WebKitUserContentManager* content, std::string world)
        : view(view), content(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))), world(std::move(world)) {}
    order_keeper(const order_keeper&) = delete;
    order_keeper& operator=(const order_keeper&) = delete;

    WebKitWebView* view;
    WebKitUserContentManager* content;  // held: its messages must not reach a keeper that went
    std::string world;
    GCancellable* cancellable = g_cancellable_new();

    tally keys, buttons;              // key events; pointer presses and releases
    std::uint64_t counted_total = 0;  // every count the page told of
    // Key events handed to WebKit lately. WebKit gives a key the page left alone back to GTK as a copy of itself,
    // after the page has counted it; the copy reaches the view again and must neither count twice nor wait.
    std::deque<key_stamp> recent_keys;
    std::deque<GdkEvent*> held;  // waiting input, in its order
    bool replaying = false;
    bool asking = false;                  // a question to the page is out
    std::uint64_t counted_at_asking = 0;  // counted_total when it went out
    int answers_without_count = 0;

    ~order_keeper() {
        g_signal_handlers_disconnect_by_data(content, this);
        g_object_unref(content);
        g_cancellable_cancel(cancellable);
        g_object_unref(cancellable);
        for (auto* event : held) gdk_event_free(event);
    }

    // `next`: the event after it, which WebKit looks at for a press.
    void handed_over(const GdkEvent* event, const GdkEvent* next) {
        if (is_key(event->type)) {
            ++keys.sent;
            recent_keys.push_back(stamp_of(event));
            if (recent_keys.size() > recent_keys_kept) recent_keys.pop_front();
        } else if (is_button(event->type) && !stands_before_multi_press(event, next)) {
            ++buttons.sent;
        }
    }

    bool handed_back(const GdkEvent* event) {
        const auto it = std::find(recent_keys.begin(), recent_keys.end(), stamp_of(event));
        if (it == recent_keys.end()) return false;
        recent_keys.erase(it);
        return true;
    }

    // A press or release must not overtake keys on their way, nor a key a press or release: WebKit keeps each kind
    // in its own line. (Until the release, WebKit gives keys to the frame the press left, not to the field it
    // focused.)
    bool must_wait(const GdkEvent* event) const {
        if (is_button(event->type)) return keys.on_their_way();
        if (is_key(event->type)) return buttons.on_their_way();
        return false;
    }

    // True when the event waits (and is kept); false when it goes on to WebKit now.
    bool on_event(GdkEvent* event) {
        if (!is_ordered(event->type) || replaying) return false;
        if (is_key(event->type) && handed_back(event)) return false;
        if (held.empty() && !must_wait(event)) {
            GdkEvent* next = is_press(event->type) ? gdk_event_peek() : nullptr;
            handed_over(event, next);
            if (next) gdk_event_free(next);
            return false;
        }
        held.push_back(gdk_event_copy(event));
        if (held.size() == 1) {
            answers_without_count = 0;
            ask();
        }
        return true;
    }

    // Lets the waiting input go in its order, up to the next event that must still wait.
    void release() {
        while (!held.empty()) {
            GdkEvent* event = held.front();
            if (must_wait(event)) return ask();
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

    void counted(tally& kind) {
        kind.counted();
        ++counted_total;
        answers_without_count = 0;
        release();
    }

    void ask() {
        if (asking) return;
        asking = true;
        counted_at_asking = counted_total;
        webkit_web_view_evaluate_javascript(
            view, "0", -1, world.c_str(), nullptr, cancellable,
            +[](GObject* source, GAsyncResult* res, gpointer data) {
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
                const bool gone = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                if (value) g_object_unref(value);
                if (error) g_error_free(error);
                if (!gone) static_cast<order_keeper*>(data)->answered();  // else the keeper is gone
            },
            this);
    }

    // Also after a failed question (a web process that went): it, too, comes after what was sent before.
    void answered() {
        asking = false;
        if (held.empty()) return;
        if (counted_total == counted_at_asking && ++answers_without_count >= uncounted_after_answers) {
            keys.settle();
            buttons.settle();
            answers_without_count = 0;
        }
        release();
        if (!held.empty()) ask();
    }
};

void on_key_seen(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
    auto* keeper = static_cast<order_keeper*>(data);
    keeper->counted(keeper->keys);
}

void on_button_seen(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
    auto* keeper = static_cast<order_keeper*>(data);
    keeper->counted(keeper->buttons);
}

gboolean on_ordered_input(GtkWidget*, GdkEvent* event, gpointer data) {
    return static_cast<order_keeper*>(data)->on_event(event) ? TRUE : FALSE;
}

}  // namespace

bool keep_input_order(WebKitWebView* view, const char* world) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    if (!webkit_user_content_manager_register_script_message_handler_in_world(content, key_seen_handler, world) ||
        !webkit_user_content_manager_register_script_message_handler_in_world(content, button_seen_handler, world))
        return false;
    std::string source(count_script);
    WebKitUserScript* script =
        webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    auto* keeper = new order_keeper(view, content, world);
    g_object_set_data_full(G_OBJECT(view), "zelmo-input-order", keeper,
                           [](gpointer p) { delete static_cast<order_keeper*>(p); });
    g_signal_connect(content, "script-message-received::zelmoKeySeen", G_CALLBACK(on_key_seen), keeper);
    g_signal_connect(content, "script-message-received::zelmoButtonSeen", G_CALLBACK(on_button_seen), keeper);
    g_signal_connect(view, "event", G_CALLBACK(on_ordered_input), keeper);
    return true;
}

}  // namespace zelmo::window
