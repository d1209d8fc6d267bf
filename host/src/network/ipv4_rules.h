#pragma once
// Address rules shared by the network commands: strict dotted-decimal IPv4 parsing, Unicode white-space
// trimming, the private ranges that may be probed and the two automation subnets the ping monitor watches.
//
// World: pure functions, any thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/utf8_text.h"

namespace zelmo::network {

using ipv4_octets = std::array<std::uint8_t, 4>;

// Exactly four groups of 1 to 3 decimal digits joined by single dots, each at most 255, no leading zero unless
// the group is "0", and nothing else around them.
std::optional<ipv4_octets> parse_strict_ipv4(std::string_view text);

// An IPv6 address in one of the text forms of RFC 4291 section 2.2 (no zone index, no brackets).
bool is_ipv6_text(std::string_view text);

std::string format_ipv4(const ipv4_octets& address);
std::uint32_t ipv4_value(const ipv4_octets& address);

// 10.0.0.0/8, 127.0.0.0/8, 172.16.0.0/12 or 192.168.0.0/16, decided on the first two octets.
bool is_private_ipv4(const ipv4_octets& address);

// 192.168.250.0/24 or 192.168.251.0/24: the automation subnets, the only addresses the ping monitor may probe.
bool is_monitor_subnet(const ipv4_octets& address);

// The monitor's address rule: trims, parses strictly and requires one of the monitor subnets. Gives the
// address in dotted-decimal form, or the Norwegian text that names the offending element.
result<std::string> parse_monitor_address(std::string_view text);

}  // namespace zelmo::network
