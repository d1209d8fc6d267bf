#pragma once
// The ping monitor: the start rules of start_network_monitor, the monitor thread's loop and its batches.
//
// World: the commands run on the main thread; each successful start runs run_network_monitor on a detached
// thread of its own, which owns its monitor_config. The only state shared with the commands is
// monitor_generation (atomic).
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/events.h"
#include "base/result.h"
#include "network/monitor_args.h"
#include "network/ping_probe.h"

namespace zelmo::network {

inline constexpr std::size_t max_ping_batch = 48;
inline constexpr std::uint64_t min_ping_timeout_ms = 50;
inline constexpr std::uint64_t max_ping_timeout_ms = 5000;
inline constexpr std::uint64_t min_ping_interval_ms = 100;
inline constexpr std::uint64_t max_ping_interval_ms = 60000;
inline constexpr std::chrono::milliseconds monitor_idle_poll{20};
inline constexpr const char* ping_batch_event = "network-ping-batch";

using ping_prober = std::function<ping_result(const std::string& address, std::uint64_t timeout_ms)>;

// What a start hands to its monitor thread.
struct monitor_config {
    event_sink* events = nullptr;
    std::vector<std::string> targets;  // distinct, ascending by numeric address, never empty
    std::set<std::string> priorities;  // may name addresses that are not targets
    std::uint64_t generation = 0;
    std::uint64_t timeout_ms = 0;
    std::uint64_t online_interval_ms = 0;
    std::uint64_t offline_interval_ms = 0;
    ping_prober prober = [](const std::string& a, std::uint64_t t) { return ping_host(a, t); };
};

// The start's checks, in their order, and the clamps; fills everything but `events` and `generation`.
result<monitor_config> plan_monitor(const monitor_args& values);

// Advances the generation and starts the monitor thread for a checked plan.
result<nlohmann::ordered_json> launch_monitor(monitor_config config);

// The monitor thread's body; returns once monitor_generation differs from config.generation.
void run_network_monitor(monitor_config config);

// One batch: one thread per (entry position, address), started all before waiting for any; gives the results
// of the probes that ended normally, in batch order.
std::vector<std::pair<std::size_t, ping_result>> ping_batch(
    const std::vector<std::pair<std::size_t, std::string>>& batch, std::uint64_t timeout_ms, const ping_prober& prober);

}  // namespace zelmo::network
