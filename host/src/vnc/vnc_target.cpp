#include "vnc/vnc_target.h"

#include <arpa/inet.h>

#include <array>
#include <optional>

namespace zelmo::vnc {
namespace {

namespace ip = boost::asio::ip;

// Length of the Unicode white-space character that starts `s`, or 0.
std::size_t leading_space_length(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
    if (c == 0xc2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xa0)) return 2;  // U+0085, U+00A0
    if (s.size() < 3) return 0;
    if (c == 0xe1 && b(1) == 0x9a && b(2) == 0x80) return 3;                       // U+1680
    if (c == 0xe2 && b(1) == 0x80 && (b(2) <= 0x8a || b(2) == 0xa8 || b(2) == 0xa9 || b(2) == 0xaf))
        return 3;                                                                  // U+2000..200A, 2028, 2029, 202F
    if (c == 0xe2 && b(1) == 0x81 && b(2) == 0x9f) return 3;                       // U+205F
    if (c == 0xe3 && b(1) == 0x80 && b(2) == 0x80) return 3;                       // U+3000
    return 0;
}

std::size_t trailing_space_length(std::string_view s) {
    for (std::size_t n : {1u, 2u, 3u})
        if (s.size() >= n && leading_space_length(s.substr(s.size() - n)) == n) return n;
    return 0;
}

// Exactly four groups of 1 to 3 digits, each 0 to 255, no leading zero unless the group is "0".
std::optional<ip::address_v4> parse_strict_v4(std::string_view text) {
    ip::address_v4::bytes_type bytes{};
    std::size_t group = 0, pos = 0;
    while (group < 4) {
        std::size_t start = pos;
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3)
            value = value * 10 + static_cast<unsigned>(text[pos++] - '0');
        std::size_t digits = pos - start;
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return std::nullopt;
        bytes[group++] = static_cast<unsigned char>(value);
        if (group < 4) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
    }
    if (pos != text.size()) return std::nullopt;
    return ip::address_v4(bytes);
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

std::string_view trim_unicode_space(std::string_view text) {
    while (std::size_t n = leading_space_length(text)) text.remove_prefix(n);
    while (std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
    return text;
}

result<ip::tcp::endpoint> validate_vnc_target(std::string_view raw_ip, std::uint16_t port) {
    auto text = trim_unicode_space(raw_ip);
    ip::address address;
    if (auto v4 = parse_strict_v4(text)) address = *v4;
    else if (auto v6 = parse_v6(text)) address = *v6;
    else return fail(std::string(invalid_address_text));
    if (port == 0 || refused_address(address)) return fail(std::string(invalid_target_text));
    return ip::tcp::endpoint(address, port);
}

std::string describe_target(const ip::tcp::endpoint& target) {
    auto address = target.address().to_string();
    if (target.address().is_v6()) address = "[" + address + "]";
    return address + ":" + std::to_string(target.port());
}

}  // namespace zelmo::vnc
