#pragma once
// Values fixed when the program is built (see the CMake options of the same names).
#include <string_view>

#ifndef ZELMO_SERVICE_HOST
#define ZELMO_SERVICE_HOST "api.zelmo.invalid"
#endif
#ifndef ZELMO_UPDATER_PUBKEY
#define ZELMO_UPDATER_PUBKEY ""
#endif
#ifndef ZELMO_DEFAULT_SERVE_PORT
#define ZELMO_DEFAULT_SERVE_PORT 17800
#endif

namespace zelmo::build_settings {
inline constexpr std::string_view service_host = ZELMO_SERVICE_HOST;
inline constexpr std::string_view updater_pubkey = ZELMO_UPDATER_PUBKEY;
inline constexpr unsigned short default_serve_port = ZELMO_DEFAULT_SERVE_PORT;
}  // namespace zelmo::build_settings
