#pragma once
// The table of well-known services that names an open port and gives it a category for the page's colours.
#include <cstdint>
#include <string_view>

namespace zelmo::network {

struct service_info {
    std::string_view service;
    std::string_view category;
};

// Any port outside the table reads "Ukjent tjeneste", "other".
service_info service_for_port(std::uint16_t port);

}  // namespace zelmo::network
