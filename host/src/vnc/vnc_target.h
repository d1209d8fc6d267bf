#pragma once
// The HMI's VNC server address that a bridge may connect to: any IPv4 or IPv6 address but the unspecified,
// broadcast and multicast ones, and a port from 1 to 65535.
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zelmo::vnc {

inline constexpr std::string_view invalid_address_text = "Skriv inn en gyldig IP-adresse.";
inline constexpr std::string_view invalid_target_text = "Ugyldig VNC-adresse eller port.";

// Trims Unicode white space, then parses strict dotted-decimal IPv4 or a standard IPv6 text (no brackets, zone,
// prefix or port). An unparsable text reports itself before a bad port does.
result<boost::asio::ip::tcp::endpoint> validate_vnc_target(std::string_view ip, std::uint16_t port);

// "192.168.250.3:5900", "[fe80::10]:5900": how the bridge names its target in error texts.
std::string describe_target(const boost::asio::ip::tcp::endpoint& target);

}  // namespace zelmo::vnc
