#include "network/ipv4_rules.h"

#include <arpa/inet.h>

namespace zelmo::network {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Decodes the well-formed UTF-8 sequence of `len` bytes at `p`; invalid sequences decode to U+FFFD, which is
// not white space, so trimming stops at them.
char32_t decode_at(std::string_view s, std::size_t pos, std::size_t& len) {
    auto b = static_cast<unsigned char>(s[pos]);
    std::size_t need = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (need == 0 || pos + need > s.size()) {
        len = 1;
        return 0xFFFD;
    }
    char32_t c = need == 1 ? b : need == 2 ? (b & 0x1F) : need == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t i = 1; i < need; ++i) {
        auto cont = static_cast<unsigned char>(s[pos + i]);
        if ((cont & 0xC0) != 0x80) {
            len = 1;
            return 0xFFFD;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    len = need;
    return c;
}

// Start of the code point that ends just before `end`.
std::size_t previous_start(std::string_view s, std::size_t end) {
    std::size_t pos = end - 1;
    while (pos > 0 && end - pos < 4 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
    return pos;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t len = 0;
        if (!is_white_space(decode_at(text, begin, len))) break;
        begin += len;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = previous_start(text, end);
        if (start < begin) start = begin;
        std::size_t len = 0;
        char32_t c = decode_at(text, start, len);
        if (start + len != end || !is_white_space(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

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
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

std::uint32_t ipv4_value(const ipv4_octets& a) {
    return (std::uint32_t{a[0]} << 24) | (std::uint32_t{a[1]} << 16) | (std::uint32_t{a[2]} << 8) | a[3];
}

bool is_private_ipv4(const ipv4_octets& a) {
    return a[0] == 10 || a[0] == 127 || (a[0] == 172 && a[1] >= 16 && a[1] <= 31) || (a[0] == 192 && a[1] == 168);
}

bool is_monitor_subnet(const ipv4_octets& a) {
    return a[0] == 192 && a[1] == 168 && (a[2] == 250 || a[2] == 251);
}

result<std::string> parse_monitor_address(std::string_view text) {
    std::string_view trimmed = trim_unicode_space(text);
    auto address = parse_strict_ipv4(trimmed);
    if (!address) return fail("Ugyldig IP-adresse: " + std::string(trimmed));
    if (!is_monitor_subnet(*address))
        return fail("IP-adressen " + format_ipv4(*address) + " er utenfor tillatt område.");
    return format_ipv4(*address);
}

}  // namespace zelmo::network
