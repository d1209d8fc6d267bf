#pragma once
// The update endpoint exchange: filling in the endpoint's template variables and reading the endpoint's reply.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/semver.h"

namespace zelmo::shell::updater {

struct update_target {
    std::string target = "linux";
    std::string arch = "x86_64";
    std::string bundle_type = "appimage";
    // Installer kinds looked up in `platforms`, in this order.
    std::vector<std::string> platform_keys() const {
        return {target + "-" + arch + "-" + bundle_type, target + "-" + arch};
    }
};

// The processor architecture of this machine in the updater's words ("x86_64", "aarch64", ...).
std::string machine_arch();

// Replaces {{current_version}}, {{target}}, {{arch}} and {{bundle_type}}, also in their percent-encoded form.
std::string expand_endpoint(std::string_view endpoint, std::string_view current_version, const update_target& target);

struct offered_update {
    std::string version;
    std::string current_version;
    std::optional<std::string> date;
    std::optional<std::string> notes;
    std::string url;
    std::string signature;
};

// Reads one reply: nothing offered (204, or a version not newer than `current`), an offer, or the failure text.
result<std::optional<offered_update>> parse_update_reply(long http_status, std::string_view body, const semver& current,
                                                         const update_target& target);

bool is_rfc3339_date_time(std::string_view text);

}  // namespace zelmo::shell::updater
