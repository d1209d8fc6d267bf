#include "shell/app_config.h"

#include "shell/build_settings.h"

namespace zelmo::shell {

std::string update_endpoint_for(std::string_view service_host) {
    return "https://" + std::string(service_host) +
           ":8500/api/v3/app/update/vendra/{{target}}/{{arch}}/{{current_version}}";
}

result<application_config> assemble_config(std::string_view version_text) {
    auto version = semver::parse(version_text);
    if (!version) return fail("ugyldig programversjon: \"" + std::string(version_text) + "\"");
    application_config config;
    config.version_text = std::string(version_text);
    config.version = *version;
    config.updater.endpoint = update_endpoint_for(build_settings::service_host);
    config.updater.pubkey = std::string(build_settings::updater_pubkey);
    return config;
}

}  // namespace zelmo::shell
