#include "network/adapter_args.h"

#include "base/ipv4_rules.h"
#include "base/utf8_text.h"

namespace zelmo::network {

namespace {

bool is_multicast(std::uint32_t a) { return (a >> 28) == 0xE; }  // 224.0.0.0 to 239.255.255.255
bool is_unusable(std::uint32_t a) { return a == 0 || a == 0xFFFFFFFFu || is_multicast(a); }

bool is_blank(std::string_view s) { return trim_unicode_space(s).empty(); }

}  // namespace

std::optional<std::uint32_t> parse_ipv4_strict(std::string_view text) {
    auto octets = parse_strict_ipv4(text);
    if (!octets) return std::nullopt;
    return (std::uint32_t((*octets)[0]) << 24) | (std::uint32_t((*octets)[1]) << 16) |
           (std::uint32_t((*octets)[2]) << 8) | std::uint32_t((*octets)[3]);
}

std::string ipv4_text(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
           "." + std::to_string(a & 0xFF);
}

std::uint32_t prefix_mask(std::uint8_t prefix) {
    if (prefix == 0) return 0;
    if (prefix >= 32) return 0xFFFFFFFFu;
    return ~((1u << (32 - prefix)) - 1);
}

std::vector<std::string> static_address::helper_args() const {
    return {ipv4_text(address), std::to_string(prefix), gateway ? ipv4_text(*gateway) : std::string("none")};
}

result<static_address> static_address_args(const std::string& ip, std::uint8_t prefix, const std::string& gateway) {
    auto address = parse_ipv4_strict(ip);
    if (!address) return fail(invalid_address_text);
    if (prefix < 1 || prefix > 32 || is_unusable(*address)) return fail(invalid_prefix_text);

    static_address out;
    out.address = *address;
    out.prefix = prefix;
    if (is_blank(gateway)) return out;

    auto gw = parse_ipv4_strict(gateway);
    if (!gw) return fail(invalid_gateway_text);
    std::uint32_t mask = prefix_mask(prefix);
    if (is_unusable(*gw) || *gw == *address || (*gw & mask) != (*address & mask)) return fail(gateway_subnet_text);
    out.gateway = *gw;
    return out;
}

std::optional<std::uint32_t> parse_adapter_index(std::string_view text) {
    if (text.empty() || text.size() > 10 || text[0] == '0') return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
    }
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return std::uint32_t(value);
}

}  // namespace zelmo::network
