#pragma once
// The compiled-in permission table of the shell's own services ("plugin:<service>|<operation>"): which window,
// from which origin, may call which operation, and the scope rules the link opener and the file system apply.
// The host's own commands are not in it: from our own page they pass unchecked, from anywhere else they are
// looked up like operations and, having no grant, refused.
//
// World: built once at start-up, read-only afterwards (any thread).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugin_registry.h"

namespace zelmo::shell {

struct operation_grant {
    std::vector<std::string> window_patterns;   // globs over window labels
    std::vector<std::string> webview_patterns;  // globs over web-view labels
    bool local_origin = true;                   // only the page content we serve ourselves
    std::optional<std::uint64_t> command_scope;
};

// Each rule is one key ("url" or "path") and its pattern.
struct scope_rule {
    std::string key;
    std::string pattern;
};

struct scope_rules {
    std::vector<scope_rule> allow;
    std::vector<scope_rule> deny;
};

struct shell_grants {
    std::map<std::string, std::vector<operation_grant>, std::less<>> granted;
    std::map<std::string, std::vector<operation_grant>, std::less<>> denied;
    std::map<std::uint64_t, scope_rules> command_scopes;
    std::map<std::string, scope_rules, std::less<>> service_scopes;
    bool host_command_check = false;

    std::size_t record_count() const;
};

// What a page call is allowed with: the matching grant's command scope (if any) and its service's scope.
struct granted_call {
    const scope_rules* command_scope = nullptr;
    const scope_rules* service_scope = nullptr;
};

struct caller {
    std::string_view window_label;
    std::string_view webview_label;
    bool local_origin = false;
};

// The table of this program.
const shell_grants& program_grants();
shell_grants build_program_grants();

// Decides one page call (a "plugin:" operation key or a bare host-command name). Nothing when refused.
std::optional<granted_call> check_call(const shell_grants& grants, std::string_view name, const caller& who);

// "Command <name> not allowed by ACL"
std::string acl_refusal_text(std::string_view name);

// Glob over labels: "*" any run of characters, "?" one character.
bool glob_matches(std::string_view pattern, std::string_view text);

// Installs the check as the registry's gate: refused calls get the refusal text and never reach their service.
void install_permission_gate(plugin_registry& registry, const shell_grants& grants,
                             std::function<bool(std::string_view origin)> is_local_origin);

}  // namespace zelmo::shell
