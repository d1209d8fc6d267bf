#pragma once
// set_network_adapter_ipv4's values as the page sent them, named so the two addresses cannot change places.
#include <cstdint>
#include <string>

namespace zelmo::network {

struct adapter_ipv4_args {
    std::uint32_t index = 0;
    bool dhcp = false;
    std::string ip;           // ignored with dhcp
    std::uint8_t prefix = 0;  // ignored with dhcp
    std::string gateway;      // ignored with dhcp; blank: no default route
};

}  // namespace zelmo::network
