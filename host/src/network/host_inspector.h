#pragma once
// inspect_network_host's parts: its argument rules, the reverse name lookup, and the inspection itself with
// its probe and lookup replaceable (the command uses probe_port and reverse_lookup).
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async_semaphore.h"
#include "base/command_context.h"
#include "base/ipv4_rules.h"
#include "base/result.h"
#include "network/port_probe.h"

namespace zelmo::network {

inline constexpr std::size_t max_inspected_ports = 128;
inline constexpr std::size_t inspection_parallel_probes = 12;
inline constexpr std::uint64_t min_probe_timeout_ms = 50;
inline constexpr std::uint64_t max_probe_timeout_ms = 5000;
inline constexpr std::chrono::milliseconds hostname_wait{1000};  // counted from the end of the last probe

// The address as it comes (not trimmed): a private IPv4 address, else the refusal text.
result<ipv4_octets> parse_inspection_address(const std::string& ip);
// Without zeros, ascending, without repeats; refuses an empty or too long result.
result<std::vector<std::uint16_t>> normalize_ports(std::vector<std::uint16_t> ports);
std::uint64_t clamp_probe_timeout(std::uint64_t timeout_ms);
// The name to answer for what the resolver gave: none, none when it only repeats the address (ASCII letters
// compared without case), else the name without its trailing dots.
std::optional<std::string> hostname_from_lookup(const std::string& ip, const std::optional<std::string>& name);

// The system resolver's name for the address (getnameinfo, name required); nothing when there is none. Blocks.
std::optional<std::string> reverse_lookup(const ipv4_octets& address);

struct inspector_hooks {
    std::function<boost::asio::awaitable<std::optional<open_port>>(
        ipv4_octets, std::uint16_t, std::chrono::milliseconds, std::shared_ptr<async_semaphore>)>
        probe = probe_port;
    std::function<std::optional<std::string>(const ipv4_octets&)> lookup = reverse_lookup;
};

boost::asio::awaitable<result<nlohmann::ordered_json>> inspect_host(const command_context& ctx, std::string ip,
                                                                    std::vector<std::uint16_t> ports,
                                                                    std::uint64_t timeout_ms, inspector_hooks hooks);

}  // namespace zelmo::network
