// start_network_monitor: checks the plan and starts the monitor thread (ping_monitor.cpp), answering at once.
#include "network/network_commands.h"
#include "network/ping_monitor.h"

namespace zelmo::network {

result<json> start_network_monitor(const command_context& ctx, std::vector<std::string> target_ips,
                                   std::vector<std::string> priority_ips, std::uint64_t timeout_ms,
                                   std::uint64_t online_interval_ms, std::uint64_t offline_interval_ms) {
    auto plan = plan_monitor(target_ips, priority_ips, timeout_ms, online_interval_ms, offline_interval_ms);
    if (!plan) return fail(plan.error_message());
    plan->events = &ctx.events;
    return launch_monitor(std::move(*plan));
}

}  // namespace zelmo::network
