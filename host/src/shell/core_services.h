#pragma once
// The shell's own small services that need nothing but the configuration: application name and version.
#include "shell/app_config.h"
#include "shell/plugin_registry.h"

namespace zelmo::shell {

void register_app_services(plugin_registry& registry, const application_config& config);

}  // namespace zelmo::shell
