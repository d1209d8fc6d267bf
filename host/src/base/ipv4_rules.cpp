#include "base/ipv4_rules.h"

#include <arpa/inet.h>

namespace zelmo {

std::optional<ipv4_octets> parse_strict_ipv4(std::string_view text) {
    constexpr std::size_t longest = 15;  // "255.255.255.255"
    if (text.size() > longest) return std::nullopt;
    ipv4_octets out{};
    std::size_t pos = 0;
    for (std::size_t group = 0; group < 4; ++group) {
        if (group > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        std::size_t start = pos;
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
        }
        std::size_t digits = pos - start;
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return std::nullopt;
        out[group] = static_cast<std::uint8_t>(value);
    }
    if (pos != text.size()) return std::nullopt;
    return out;
}

bool is_ipv6_text(std::string_view text) {
    // inet_pton takes exactly the RFC 4291 text forms: no zone index, no brackets, no prefix length.
    if (text.empty() || text.size() > 45 || text.find('\0') != std::string_view::npos) return false;
    std::string copy(text);
    in6_addr out{};
    return inet_pton(AF_INET6, copy.c_str(), &out) == 1;
}

std::string format_ipv4(const ipv4_octets& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

std::uint32_t ipv4_value(const ipv4_octets& a) {
    return (std::uint32_t{a[0]} << 24) | (std::uint32_t{a[1]} << 16) | (std::uint32_t{a[2]} << 8) | a[3];
}

bool is_private_ipv4(const ipv4_octets& a) {
    return a[0] == 10 || a[0] == 127 || (a[0] == 172 && a[1] >= 16 && a[1] <= 31) || (a[0] == 192 && a[1] == 168);
}

}  // namespace zelmo
