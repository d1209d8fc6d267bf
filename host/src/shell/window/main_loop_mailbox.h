#pragma once
// Work handed to the GTK main loop from any thread, run there in the order it was handed over. After close()
// nothing more runs. The box keeps itself alive while a drain is scheduled.
#include <glib.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace zelmo::window {

class main_loop_mailbox {
public:
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        queue_.push_back(std::move(work));
        if (scheduled_) return;
        scheduled_ = true;
        keep_ = self_.lock();
        g_idle_add(&main_loop_mailbox::drain, this);
    }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        queue_.clear();
    }
    static std::shared_ptr<main_loop_mailbox> make() {
        auto box = std::make_shared<main_loop_mailbox>();
        box->self_ = box;
        return box;
    }

private:
    static gboolean drain(gpointer data) {
        auto* box = static_cast<main_loop_mailbox*>(data);
        std::deque<std::function<void()>> work;
        std::shared_ptr<main_loop_mailbox> keep;
        {
            std::lock_guard lock(box->mutex_);
            work.swap(box->queue_);
            box->scheduled_ = false;
            keep.swap(box->keep_);  // the box lives until this drain has run
        }
        for (auto& w : work) w();
        return G_SOURCE_REMOVE;
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool scheduled_ = false;
    bool closed_ = false;
    std::weak_ptr<main_loop_mailbox> self_;
    std::shared_ptr<main_loop_mailbox> keep_;
};

}  // namespace zelmo::window
