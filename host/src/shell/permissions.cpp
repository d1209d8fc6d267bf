#include "shell/permissions.h"

#include <initializer_list>

namespace zelmo::shell {
namespace {

operation_grant main_window_grant(std::optional<std::uint64_t> command_scope = std::nullopt) {
    return operation_grant{{"main"}, {}, true, command_scope};
}

// Grants `operations` of `service`, each with `records` identical records (a default set that the table draws
// twice holds two; either one grants the call).
void grant(shell_grants& table, std::string_view service, std::initializer_list<std::string_view> operations,
           int records = 1, std::optional<std::uint64_t> command_scope = std::nullopt) {
    for (auto op : operations) {
        auto& list = table.granted[std::string(plugin_prefix) + std::string(service) + "|" + std::string(op)];
        for (int i = 0; i < records; ++i) list.push_back(main_window_grant(command_scope));
    }
}

bool applies(const operation_grant& g, const caller& who) {
    bool label_matches = false;
    for (auto& p : g.window_patterns) label_matches = label_matches || glob_matches(p, who.window_label);
    for (auto& p : g.webview_patterns) label_matches = label_matches || glob_matches(p, who.webview_label);
    return label_matches && (!g.local_origin || who.local_origin);
}

const operation_grant* applying_record(const std::map<std::string, std::vector<operation_grant>, std::less<>>& map,
                                       std::string_view key, const caller& who) {
    auto it = map.find(key);
    if (it == map.end()) return nullptr;
    for (auto& g : it->second)
        if (applies(g, who)) return &g;
    return nullptr;
}

}  // namespace

constexpr std::uint64_t open_path_scope_id = 1;

shell_grants build_program_grants() {
    shell_grants t;
    grant(t, "window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                        "scale_factor",       "scene_identifier",   "theme",           "title"},
          2);
    grant(t, "window", {"close", "destroy", "minimize", "start_dragging", "toggle_maximize"});
    // The window's previews of fetched files (its PDF viewer opens no blob: address).
    grant(t, "preview", {"hold", "append", "release"});
    grant(t, "webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"});
    grant(t, "event", {"emit", "emit_to", "listen", "unlisten"});
    grant(t, "app",
          {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
           "vendra_version", "version"});
    grant(t, "path",
          {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"});
    grant(t, "image", {"from_bytes", "from_path", "new", "rgba", "size"});
    grant(t, "resources", {"close"});
    grant(t, "menu",
          {"append",
           "create_default",
           "get",
           "insert",
           "is_checked",
           "is_enabled",
           "items",
           "new",
           "popup",
           "prepend",
           "remove",
           "remove_at",
           "set_accelerator",
           "set_as_app_menu",
           "set_as_help_menu_for_nsapp",
           "set_as_window_menu",
           "set_as_windows_menu_for_nsapp",
           "set_checked",
           "set_enabled",
           "set_icon",
           "set_text",
           "text"});
    grant(t, "tray",
          {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
           "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
    grant(t, "dialog", {"message", "open", "save"});
    grant(t, "fs",
          {"exists", "mkdir", "open", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
           "read_text_file_lines_next", "write", "write_file", "scope-app-index", "scope-app-recursive"});
    grant(t, "opener", {"open_url", "reveal_item_in_dir"});
    grant(t, "opener", {"open_path"}, 1, open_path_scope_id);
    grant(t, "process", {"restart"});
    grant(t, "sql", {"close", "execute", "load", "select"});
    grant(t, "updater", {"check", "download", "download_and_install", "install"}, 2);

    t.command_scopes[open_path_scope_id] = scope_rules{{{"path", "$DOWNLOAD/**"}, {"path", "$HOME/**"}}, {}};
    t.service_scopes["opener"] =
        scope_rules{{{"url", "mailto:*"}, {"url", "tel:*"}, {"url", "http://*"}, {"url", "https://*"}}, {}};
    t.service_scopes["fs"] = scope_rules{};
    return t;
}

const shell_grants& program_grants() {
    static const shell_grants grants = build_program_grants();
    return grants;
}

std::size_t shell_grants::record_count() const {
    std::size_t n = 0;
    for (auto& [key, list] : granted) n += list.size();
    return n;
}

std::string acl_refusal_text(std::string_view name) { return "Command " + std::string(name) + " not allowed by ACL"; }

bool glob_matches(std::string_view pattern, std::string_view text) {
    // Iterative matcher with one backtrack point for the last "*".
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<granted_call> check_call(const shell_grants& grants, std::string_view name, const caller& who) {
    const bool operation = name.starts_with(plugin_prefix);
    if (!operation && !grants.host_command_check && who.local_origin) return granted_call{};
    if (applying_record(grants.denied, name, who)) return std::nullopt;
    const operation_grant* record = applying_record(grants.granted, name, who);
    if (!record) return std::nullopt;
    granted_call call;
    if (record->command_scope) {
        auto it = grants.command_scopes.find(*record->command_scope);
        if (it != grants.command_scopes.end()) call.command_scope = &it->second;
    }
    if (operation) {
        auto rest = name.substr(plugin_prefix.size());
        auto service = rest.substr(0, rest.find('|'));
        auto it = grants.service_scopes.find(service);
        if (it != grants.service_scopes.end()) call.service_scope = &it->second;
    }
    return call;
}

void install_permission_gate(plugin_registry& registry, const shell_grants& grants,
                             std::function<bool(std::string_view origin)> is_local_origin) {
    registry.set_gate([&grants, is_local_origin = std::move(is_local_origin)](invoke_request& request) {
        caller who{request.window_label, request.window_label, is_local_origin(request.origin)};
        if (check_call(grants, request.name, who)) return true;
        request.reply(fail(acl_refusal_text(request.name)));
        return false;
    });
}

}  // namespace zelmo::shell
