#pragma once
// An event sink that forwards to the transport once it exists. The dispatcher is built before the transport that
// carries its events (the transport needs the seam, the seam needs the dispatcher); start-up connects the relay
// before the transport takes its first call, so no event of a command is dropped. Events while nothing is
// connected have no page to go to and are dropped.
//
// World: emit() from any thread; connect() and disconnect() on the main thread. disconnect() waits for an emit in
// progress, so the target may be destroyed right after it.
#include <mutex>
#include <shared_mutex>

#include "base/events.h"

namespace zelmo {

class event_relay final : public event_sink {
public:
    void connect(event_sink& target) {
        std::unique_lock lock(mutex_);
        target_ = &target;
    }
    void disconnect() {
        std::unique_lock lock(mutex_);
        target_ = nullptr;
    }

    void emit(std::string_view event, nlohmann::ordered_json payload) override {
        std::shared_lock lock(mutex_);
        if (target_) target_->emit(event, std::move(payload));
    }

private:
    std::shared_mutex mutex_;
    event_sink* target_ = nullptr;  // guarded by mutex_
};

}  // namespace zelmo
