#pragma once
// An event sink that keeps every event, for tests of code that emits from its own threads.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/events.h"
#include "support/test_time.h"

namespace zelmo::test {

struct recorded_event {
    std::string name;
    nlohmann::ordered_json payload;
};

class recording_sink final : public event_sink {
public:
    void emit(std::string_view event, nlohmann::ordered_json payload) override {
        {
            std::lock_guard lock(mutex_);
            events_.push_back({std::string(event), std::move(payload)});
        }
        changed_.notify_all();
    }

    std::vector<recorded_event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

    // Waits until at least `count` events arrived or the time is up (`limit` scaled, see test_time.h); returns what
    // arrived by then.
    std::vector<recorded_event> wait_for(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, scaled(limit), [&] { return events_.size() >= count; });
        return events_;
    }

    // Waits until `done` holds for the recorded events or the time is up (`limit` scaled); gives the final answer
    // of `done`.
    bool wait_until(const std::function<bool(const std::vector<recorded_event>&)>& done,
                    std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, scaled(limit), [&] { return done(events_); });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<recorded_event> events_;
};

}  // namespace zelmo::test
