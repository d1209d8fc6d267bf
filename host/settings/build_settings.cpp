#include "shell/build_settings.h"

#ifndef ZELMO_SERVICE_HOST
#define ZELMO_SERVICE_HOST "api.zelmo.invalid"
#endif
#ifndef ZELMO_UPDATE_ENDPOINT
#define ZELMO_UPDATE_ENDPOINT ""
#endif
#ifndef ZELMO_UPDATER_PUBKEY
#define ZELMO_UPDATER_PUBKEY ""
#endif
#ifndef ZELMO_UPDATER_CA_FILE
#define ZELMO_UPDATER_CA_FILE ""
#endif
#ifndef ZELMO_DEFAULT_SERVE_PORT
#define ZELMO_DEFAULT_SERVE_PORT 17800
#endif

namespace zelmo {

const build_settings_values& build_settings() {
    static constexpr build_settings_values values{ZELMO_SERVICE_HOST, ZELMO_UPDATE_ENDPOINT, ZELMO_UPDATER_PUBKEY,
                                                  ZELMO_UPDATER_CA_FILE, ZELMO_DEFAULT_SERVE_PORT};
    return values;
}

}  // namespace zelmo
