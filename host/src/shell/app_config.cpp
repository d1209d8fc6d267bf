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
    const auto& settings = build_settings();
    config.updater.endpoint = settings.update_endpoint.empty() ? update_endpoint_for(settings.service_host)
                                                               : std::string(settings.update_endpoint);
    config.updater.pubkey = std::string(settings.updater_pubkey);
    config.updater.ca_file = std::string(settings.updater_ca_file);
    return config;
}

}  // namespace zelmo::shell
