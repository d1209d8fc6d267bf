#pragma once
// Host-to-page events ("network-ping-batch", "vnc-bridge-error").
//
// World: emit() may be called from any thread; a transport delivers the events of one emitter in the order
// they were emitted.
#include <nlohmann/json.hpp>
#include <string_view>

namespace zelmo {

class event_sink {
public:
    virtual ~event_sink() = default;
    virtual void emit(std::string_view event, nlohmann::ordered_json payload) = 0;
};

// Drops every event; for commands run outside a window (tests, tools).
class null_event_sink final : public event_sink {
public:
    void emit(std::string_view, nlohmann::ordered_json) override {}
};

}  // namespace zelmo
