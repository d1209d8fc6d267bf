#include "shell/core_services.h"

namespace zelmo::shell {

void register_app_services(plugin_registry& registry, const application_config& config) {
    registry.add("plugin:app|version",
                 [version = config.version_text](invoke_request& r) { r.reply(nlohmann::ordered_json(version)); });
    registry.add("plugin:app|name",
                 [name = config.product_name](invoke_request& r) { r.reply(nlohmann::ordered_json(name)); });
}

}  // namespace zelmo::shell
