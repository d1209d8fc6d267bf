#pragma once
// Values fixed when a program is built (see the CMake cache settings of the same names). Each program links one
// definition of build_settings() (host/settings/build_settings.cpp, compiled with that program's values).
#include <string_view>

namespace zelmo {

struct build_settings_values {
    std::string_view service_host;     // the company service's host name
    std::string_view update_endpoint;  // empty: https://<service_host>:8500/api/v3/app/update/vendra/...
    std::string_view updater_pubkey;   // Base64 of the minisign public-key file
    std::string_view updater_ca_file;  // an extra trust anchor for the update server; empty in the product
    unsigned short default_serve_port;
};

const build_settings_values& build_settings();

}  // namespace zelmo
