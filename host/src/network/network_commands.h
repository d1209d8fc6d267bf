#pragma once
// The network tools' command bodies. Arguments arrive already converted to their types; each body answers
// its result as JSON or one Norwegian error text.
#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/command_context.h"
#include "base/result.h"
#include "network/adapter_ipv4_args.h"
#include "network/monitor_args.h"

namespace zelmo::network {

using json = nlohmann::ordered_json;
using boost::asio::awaitable;

// Process-wide monitor generation: 0 at start, only ever advanced by one. A monitor thread ends as soon as
// the counter differs from the generation it was started with.
extern std::atomic<std::uint64_t> monitor_generation;

// Adapters (listing and changes).
awaitable<result<json>> list_network_adapters(const command_context& ctx);
awaitable<result<json>> set_network_adapter_ipv4(const command_context& ctx, adapter_ipv4_args values);
awaitable<result<json>> set_network_adapter_enabled(const command_context& ctx, std::uint32_t index, bool enabled);

// Probes.
awaitable<result<json>> check_network_port(const command_context& ctx, std::string ip, std::uint16_t port);
awaitable<result<json>> inspect_network_host(const command_context& ctx, std::string ip,
                                             std::vector<std::uint16_t> ports, std::uint64_t timeout_ms);
// Quick: runs on the main thread, starts the monitor thread and answers at once.
result<json> start_network_monitor(const command_context& ctx, monitor_args values);
// Quick: advances the generation, which ends any running monitor at its next look.
result<json> stop_network_monitor();

}  // namespace zelmo::network
