#include "shell/window/close_offer.h"

namespace zelmo::window {

struct close_offer::pending {
    std::function<void()> close_hung;
    guint timer = 0;  // running while an offer waits for the page

    void stop() {
        if (timer) g_source_remove(timer);
        timer = 0;
    }
};

close_offer::close_offer(std::function<void()> close_hung) : pending_(std::make_shared<pending>()) {
    pending_->close_hung = std::move(close_hung);
}

close_offer::~close_offer() { pending_->stop(); }

void close_offer::offer(WebKitWebView* view, const std::string& script) {
    if (!pending_->timer) {
        pending_->timer = g_timeout_add_seconds(
            static_cast<guint>(unanswered_close_limit.count()),
            +[](gpointer data) -> gboolean {
                auto* p = static_cast<pending*>(data);
                p->timer = 0;
                p->close_hung();
                return G_SOURCE_REMOVE;
            },
            pending_.get());
    }
    // The page has run the script when its result comes back (whatever it is); the window may be gone by then.
    auto* ran = new std::weak_ptr<pending>(pending_);
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* res, gpointer data) {
            std::unique_ptr<std::weak_ptr<pending>> weak(static_cast<std::weak_ptr<pending>*>(data));
            GError* error = nullptr;
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error))
                g_object_unref(value);
            if (error) g_error_free(error);  // the script threw: the page still ran it
            if (auto p = weak->lock()) p->stop();
        },
        ran);
}

}  // namespace zelmo::window
