#pragma once
// The address rule of the PLC reader: a strict dotted-quad IPv4 address in one of the private ranges
// (10/8, 127/8, 172.16/12, 192.168/16). Pure.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zelmo::plc {

using ipv4_octets = std::array<std::uint8_t, 4>;

// Four decimal numbers 0 to 255 joined by single dots: no blanks, signs or leading zeros, 15 characters at most.
std::optional<ipv4_octets> parse_dotted_quad(std::string_view text);

bool is_private_ipv4(const ipv4_octets& address);

}  // namespace zelmo::plc
