#include "shell/window/rendering_settings.h"

namespace zelmo::window {

void apply_rendering_settings(WebKitSettings* settings) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_webgl(settings, TRUE);
}

}  // namespace zelmo::window
