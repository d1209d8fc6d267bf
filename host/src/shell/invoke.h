#pragma once
// One call of the page: a name, one JSON arguments value, the calling window, and a reply channel that must be
// answered exactly once. The reply channel is thread-safe: a transport hands it to its own thread.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "base/result.h"

namespace zelmo::shell {

using reply_fn = std::function<void(result<nlohmann::ordered_json>)>;

struct invoke_request {
    std::string name;
    nlohmann::ordered_json args;
    std::string window_label;  // "main"
    std::string origin;        // the calling page's origin, as the transport saw it
    reply_fn reply;
    // The page connection that sent it: 0 for the window's page, a number of its own for each seam socket of serve
    // mode. What a service keeps for one page (an open database) is kept per client.
    std::uint64_t client = 0;
};

// The host's own commands. dispatch() runs on the main thread; it returns false, leaving the request
// unanswered, when the name is not one of its commands.
class command_handler {
public:
    virtual ~command_handler() = default;
    virtual bool dispatch(invoke_request& request) = 0;
};

inline std::string command_not_found_text(const std::string& name) { return "Kommandoen " + name + " finnes ikke."; }

}  // namespace zelmo::shell
