#pragma once
// The shell's own services, reached by names that begin with "plugin:" (e.g. "plugin:app|version").
// A registry keyed by name: a duplicate registration is a programming error found at start-up.
//
// World: filled on the main thread before the transport starts; read-only afterwards.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/invoke.h"

namespace zelmo::shell {

class plugin_registry {
public:
    using handler = std::function<void(invoke_request&)>;
    // Screens every call before its handler runs; answers the request and returns false to refuse it.
    using gate = std::function<bool(invoke_request&)>;

    void add(const std::string& name, handler h);  // throws std::logic_error on a duplicate
    void set_gate(gate g) { gate_ = std::move(g); }
    bool contains(const std::string& name) const { return handlers_.count(name) != 0; }

    // Answers the request: runs the handler, or refuses an unknown name or a call the gate stops.
    void handle(invoke_request& request) const;

    // Services that keep something per client hear here when a client has gone (its page closed or reloaded).
    void on_client_left(std::function<void(std::uint64_t client)> hook) {
        client_left_hooks_.push_back(std::move(hook));
    }
    void client_left(std::uint64_t client) const;

private:
    std::map<std::string, handler, std::less<>> handlers_;
    gate gate_;
    std::vector<std::function<void(std::uint64_t)>> client_left_hooks_;
};

inline constexpr std::string_view plugin_prefix = "plugin:";

}  // namespace zelmo::shell
