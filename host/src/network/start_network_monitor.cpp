// start_network_monitor: checks the plan and starts the monitor thread (ping_monitor.cpp), answering at once.
#include "network/network_commands.h"
#include "network/ping_monitor.h"

namespace zelmo::network {

result<json> start_network_monitor(const command_context& ctx, monitor_args values) {
    auto plan = plan_monitor(values);
    if (!plan) return fail(plan.error_message());
    plan->events = &ctx.events;
    return launch_monitor(std::move(*plan));
}

}  // namespace zelmo::network
