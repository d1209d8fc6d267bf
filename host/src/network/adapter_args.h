#pragma once
// Validation of the adapter change commands' values. Used twice: by the command bodies before anything is
// started, and again by the root helper, which trusts nothing it is handed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelmo::network {

inline constexpr const char* invalid_adapter_text = "Ugyldig nettverkskort.";
inline constexpr const char* invalid_address_text = "Ugyldig IPv4-adresse.";
inline constexpr const char* invalid_prefix_text = "Oppgi en gyldig IPv4-adresse og prefikslengde fra 1 til 32.";
inline constexpr const char* invalid_gateway_text = "Ugyldig gateway.";
inline constexpr const char* gateway_subnet_text = "Gateway må være en annen adresse i samme delnett.";
inline constexpr const char* adapter_gone_text = "Nettverkskortet finnes ikke lenger. Oppdater listen.";

// Strict dotted-decimal IPv4: four groups of 1 to 3 digits, 0 to 255, no leading zero unless the group is "0",
// nothing before or after. The value is in host byte order.
std::optional<std::uint32_t> parse_ipv4_strict(std::string_view text);
std::string ipv4_text(std::uint32_t address);
std::uint32_t prefix_mask(std::uint8_t prefix);  // prefix 1..32

// A checked static configuration.
struct static_address {
    std::uint32_t address = 0;
    std::uint8_t prefix = 0;
    std::optional<std::uint32_t> gateway;  // none: no default route

    std::string mask_text() const { return ipv4_text(prefix_mask(prefix)); }
    // The helper's arguments after "static": address, prefix, gateway or "none".
    std::vector<std::string> helper_args() const;
};

// Checks ip, prefix and gateway in the documented order; `ip` and a non-blank `gateway` are parsed as passed,
// untrimmed. A gateway that is empty after trimming means "none".
result<static_address> static_address_args(const std::string& ip, std::uint8_t prefix, const std::string& gateway);

// Decimal index 1..4294967295, nothing else; for the helper's command line.
std::optional<std::uint32_t> parse_adapter_index(std::string_view text);

}  // namespace zelmo::network
