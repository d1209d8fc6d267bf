#pragma once
// The one place where a page call is routed: "plugin:" names to the shell's services, every other name to the
// host's command dispatcher. Both transports (window and loopback server) hand their calls here and never learn
// which side answered.
//
// World: invoke() runs on the main thread.
#include "shell/invoke.h"
#include "shell/plugin_registry.h"

namespace zelmo::shell {

class seam {
public:
    seam(const plugin_registry& services, command_handler* commands) : services_(services), commands_(commands) {}

    void invoke(invoke_request request) const;
    // A transport's page connection has ended: what the services kept for it goes.
    void client_left(std::uint64_t client) const { services_.client_left(client); }

private:
    const plugin_registry& services_;
    command_handler* commands_;  // may be null: only shell services then
};

}  // namespace zelmo::shell
