#pragma once
// Address rules shared by the network, PLC and VNC commands: strict dotted-decimal IPv4 parsing, the IPv6 text
// forms and the private ranges that may be probed.
//
// World: pure functions, any thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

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

}  // namespace zelmo
