#include "vnc/vnc_target.h"

#include "base/ipv4_rules.h"
#include "base/utf8_text.h"

#include <arpa/inet.h>

#include <array>
#include <optional>

namespace zelmo::vnc {
namespace {

namespace ip = boost::asio::ip;

std::optional<ip::address_v4> parse_strict_v4(std::string_view text) {
    auto octets = parse_strict_ipv4(text);
    if (!octets) return std::nullopt;
    return ip::address_v4(ip::address_v4::bytes_type{(*octets)[0], (*octets)[1], (*octets)[2], (*octets)[3]});
}

std::optional<ip::address_v6> parse_v6(std::string_view text) {
    // inet_pton takes the standard forms only (no brackets, zone or prefix) and refuses leading zeros in an
    // embedded IPv4 tail.
    std::string copy(text);
    std::array<unsigned char, 16> bytes{};
    if (copy.find('\0') != std::string::npos || inet_pton(AF_INET6, copy.c_str(), bytes.data()) != 1)
        return std::nullopt;
    return ip::address_v6(bytes);
}

bool refused_address(const ip::address& address) {
    if (address.is_v4()) {
        auto v4 = address.to_v4();
        return v4.is_unspecified() || v4 == ip::address_v4::broadcast() || v4.is_multicast();
    }
    auto v6 = address.to_v6();
    return v6.is_unspecified() || v6.is_multicast();
}

}  // namespace

result<ip::tcp::endpoint> validate_vnc_target(std::string_view raw_ip, std::uint16_t port) {
    auto text = trim_unicode_space(raw_ip);
    ip::address address;
    if (auto v4 = parse_strict_v4(text))
        address = *v4;
    else if (auto v6 = parse_v6(text))
        address = *v6;
    else
        return fail(std::string(invalid_address_text));
    if (port == 0 || refused_address(address)) return fail(std::string(invalid_target_text));
    return ip::tcp::endpoint(address, port);
}

std::string describe_target(const ip::tcp::endpoint& target) {
    auto address = target.address().to_string();
    if (target.address().is_v6()) address = "[" + address + "]";
    return address + ":" + std::to_string(target.port());
}

}  // namespace zelmo::vnc
