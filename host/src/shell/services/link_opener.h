#pragma once
// "plugin:opener|open_url" {url} and "plugin:opener|open_path" {path}: hand an outside link or a file to the
// desktop's default handler. Only what the permission scopes admit goes out: URLs matching "mailto:*", "tel:*",
// "http://*" or "https://*", without control characters (C0, C1, U+2028, U+2029); paths (canonicalised) under the
// download or home folder that are documents or pictures by both name and contents (openable_files.h). The
// handler is started with an argument vector, never through a shell.
//
// World: register on the main thread; the launcher may be called from the main thread only.
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/permissions.h"
#include "shell/plugin_registry.h"

namespace zelmo::shell {

class url_launcher {
public:
    virtual ~url_launcher() = default;
    virtual status open(const std::string& target) = 0;
};

// Runs "xdg-open <target>" without waiting for it (its exit is collected on a detached thread).
class system_launcher final : public url_launcher {
public:
    status open(const std::string& target) override;
};

// True when some allow rule with key `key` matches and no deny rule does. Trailing "*" in a URL pattern stands
// for any rest; "$HOME/**" and "$DOWNLOAD/**" for anything under those folders.
bool url_admitted(const scope_rules* rules, std::string_view url);
bool path_admitted(const scope_rules* rules, const std::string& canonical_path);

// The text the opener fails with for a URL outside its rules.
std::string url_refused_text(std::string_view url);

void register_link_opener(plugin_registry& registry, const shell_grants& grants, url_launcher& launcher);

}  // namespace zelmo::shell
