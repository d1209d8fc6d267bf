#pragma once
// The program's compiled-in configuration: identity, the one window and the updater settings. Assembled once at
// start-up and read-only afterwards.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/semver.h"

namespace zelmo::shell {

struct window_settings {
    std::string label = "main";
    std::string url = "index.html";
    std::string title = "ZELMO Intern";
    int width = 1280, height = 800;  // logical pixels, when not maximized
    bool maximized = true;
    bool decorations = false;
    std::array<std::uint8_t, 4> background_rgba{15, 23, 42, 255};
    bool resizable = true, maximizable = true, minimizable = true, closable = true;
    bool shadow = true, drag_drop_enabled = true;
    bool center = false, fullscreen = false, transparent = false;
};

struct updater_settings {
    std::string endpoint;  // https URL with {{target}}, {{arch}}, {{current_version}}
    std::string pubkey;    // Base64 of the minisign public-key file
    std::string ca_file;   // extra trust anchor for the update server (test builds only)
};

struct application_config {
    std::string product_name = "ZELMO Intern";
    std::string version_text;
    semver version;
    std::string identifier = "com.fennrik.zelmo-intern-v1";
    window_settings window;
    updater_settings updater;
};

inline constexpr std::string_view app_version_text = "1.8.0";

// Builds the configuration; fails when the version does not read as a semantic version.
result<application_config> assemble_config(std::string_view version_text = app_version_text);

// The update endpoint for a service host:
// https://<host>:8500/api/v3/app/update/vendra/{{target}}/{{arch}}/{{current_version}}
std::string update_endpoint_for(std::string_view service_host);

}  // namespace zelmo::shell
