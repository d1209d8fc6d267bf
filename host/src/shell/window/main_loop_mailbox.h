#pragma once
// Work handed to the GTK main loop from any thread, run there in the order it was handed over. After close()
// nothing more runs. The box keeps itself alive while a drain is scheduled.
//
// Messages for the page (post_message) are capped like a serve-mode client's queue: when `message_limit` of them
// wait, those still waiting are dropped and the overflow handler runs in their place (the window reloads the page,
// which starts over as a serve-mode page does when its socket is closed). Other work is never dropped.
#include <glib.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "shell/seam_wire.h"

namespace zelmo::window {

class main_loop_mailbox {
public:
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        enqueue(std::move(work), false);
    }
    void post_message(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        if (overflowed_) return;  // dropped until the overflow handler has run
        if (messages_ >= message_limit_) {
            std::erase_if(queue_, [](const item& i) { return i.message; });
            messages_ = 0;
            overflowed_ = true;
            enqueue([this] { run_overflow(); }, false);
            return;
        }
        ++messages_;
        enqueue(std::move(work), true);
    }
    // Main thread only, before the first post_message.
    void on_overflow(std::function<void()> handler) { on_overflow_ = std::move(handler); }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        queue_.clear();
    }
    static std::shared_ptr<main_loop_mailbox> make(std::size_t message_limit = shell::max_queued_messages) {
        auto box = std::make_shared<main_loop_mailbox>();
        box->message_limit_ = message_limit;
        box->self_ = box;
        return box;
    }

private:
    struct item {
        std::function<void()> work;
        bool message;
    };

    // mutex_ held.
    void enqueue(std::function<void()> work, bool message) {
        if (closed_) return;
        queue_.push_back({std::move(work), message});
        if (scheduled_) return;
        scheduled_ = true;
        keep_ = self_.lock();
        g_idle_add(&main_loop_mailbox::drain, this);
    }

    void run_overflow() {
        {
            std::lock_guard lock(mutex_);
            overflowed_ = false;
        }
        if (on_overflow_) on_overflow_();
    }

    static gboolean drain(gpointer data) {
        auto* box = static_cast<main_loop_mailbox*>(data);
        std::deque<item> work;
        std::shared_ptr<main_loop_mailbox> keep;
        {
            std::lock_guard lock(box->mutex_);
            work.swap(box->queue_);
            box->messages_ = 0;
            box->scheduled_ = false;
            keep.swap(box->keep_);  // the box lives until this drain has run
        }
        for (auto& w : work) w.work();
        return G_SOURCE_REMOVE;
    }

    std::mutex mutex_;
    std::deque<item> queue_;                                  // guarded by mutex_
    std::size_t messages_ = 0;                                // page messages in queue_; guarded by mutex_
    bool overflowed_ = false;                                 // guarded by mutex_
    bool scheduled_ = false;                                  // guarded by mutex_
    bool closed_ = false;                                     // guarded by mutex_
    std::size_t message_limit_ = shell::max_queued_messages;  // constant after make()
    std::function<void()> on_overflow_;                       // main thread only
    std::weak_ptr<main_loop_mailbox> self_;
    std::shared_ptr<main_loop_mailbox> keep_;  // guarded by mutex_
};

}  // namespace zelmo::window
