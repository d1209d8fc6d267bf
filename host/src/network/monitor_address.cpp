#include "network/monitor_address.h"

#include "base/utf8_text.h"

namespace zelmo::network {

bool is_monitor_subnet(const ipv4_octets& a) { return a[0] == 192 && a[1] == 168 && (a[2] == 250 || a[2] == 251); }

result<std::string> parse_monitor_address(std::string_view text) {
    std::string_view trimmed = trim_unicode_space(text);
    auto address = parse_strict_ipv4(trimmed);
    if (!address) return fail("Ugyldig IP-adresse: " + std::string(trimmed));
    if (!is_monitor_subnet(*address))
        return fail("IP-adressen " + format_ipv4(*address) + " er utenfor tillatt område.");
    return format_ipv4(*address);
}

}  // namespace zelmo::network
