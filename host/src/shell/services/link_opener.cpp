#include "shell/services/link_opener.h"

#include "base/child_spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "shell/services/openable_files.h"
#include "shell/services/service_args.h"

extern char** environ;

namespace zelmo::shell {
namespace fs = std::filesystem;
namespace {

std::string home_folder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "";
}

std::string download_folder() {
    if (const char* d = std::getenv("XDG_DOWNLOAD_DIR"); d && *d) return d;
    auto home = home_folder();
    return home.empty() ? "" : home + "/Downloads";
}

bool under(const std::string& folder, const std::string& path) {
    if (folder.empty()) return false;
    std::error_code ec;
    auto base = fs::weakly_canonical(folder, ec).string();
    if (ec || base.empty()) return false;
    if (base.back() != '/') base += '/';
    return path.starts_with(base);
}

bool path_rule_matches(const std::string& pattern, const std::string& path) {
    static constexpr std::string_view any_depth = "/**";
    if (!pattern.ends_with(any_depth)) return pattern == path;
    auto folder = pattern.substr(0, pattern.size() - any_depth.size());
    if (folder == "$HOME") return under(home_folder(), path);
    if (folder == "$DOWNLOAD") return under(download_folder(), path);
    return under(folder, path);
}

bool url_rule_matches(const std::string& pattern, std::string_view url) {
    if (pattern.ends_with('*')) return url.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1));
    return url == pattern;
}

template <class Match>
bool admitted(const scope_rules* rules, std::string_view key, Match match) {
    if (!rules) return false;
    for (auto& r : rules->deny)
        if (r.key == key && match(r.pattern)) return false;
    for (auto& r : rules->allow)
        if (r.key == key && match(r.pattern)) return true;
    return false;
}

// C0 and C1 controls, DEL, and the line and paragraph separators U+2028 and U+2029 (UTF-8).
bool has_control_characters(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const auto next = i + 1 < url.size() ? static_cast<unsigned char>(url[i + 1]) : 0;
        if (c < 0x20 || c == 0x7f) return true;
        if (c == 0xc2 && next >= 0x80 && next <= 0x9f) return true;
        if (c == 0xe2 && next == 0x80 && i + 2 < url.size() &&
            (static_cast<unsigned char>(url[i + 2]) == 0xa8 || static_cast<unsigned char>(url[i + 2]) == 0xa9))
            return true;
    }
    return false;
}

}  // namespace

bool url_admitted(const scope_rules* rules, std::string_view url) {
    if (has_control_characters(url)) return false;
    return admitted(rules, "url", [&](const std::string& p) { return url_rule_matches(p, url); });
}

bool path_admitted(const scope_rules* rules, const std::string& canonical_path) {
    return admitted(rules, "path", [&](const std::string& p) { return path_rule_matches(p, canonical_path); });
}

std::string url_refused_text(std::string_view url) { return "Not allowed to open url " + std::string(url); }

status system_launcher::open(const std::string& target) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, child_spawn_attributes().get(), argv, environ);
    if (rc != 0) return fail("Kunne ikke starte xdg-open: " + std::string(std::strerror(rc)));
    std::thread([pid] {
        int ignored = 0;
        ::waitpid(pid, &ignored, 0);  // only reaps the child; its status is the desktop's business
    }).detach();
    return ok_v;
}

void register_link_opener(plugin_registry& registry, const shell_grants& grants, url_launcher& launcher) {
    const scope_rules* url_rules = nullptr;
    if (auto it = grants.service_scopes.find("opener"); it != grants.service_scopes.end()) url_rules = &it->second;
    const scope_rules* path_rules = nullptr;
    if (auto it = grants.granted.find("plugin:opener|open_path"); it != grants.granted.end() && !it->second.empty())
        if (auto id = it->second.front().command_scope)
            if (auto s = grants.command_scopes.find(*id); s != grants.command_scopes.end()) path_rules = &s->second;

    registry.add("plugin:opener|open_url", [&launcher, url_rules](invoke_request& r) {
        auto url = required_text(r.args, "url");
        if (!url) return r.reply(fail(url.error_message()));
        if (!url_admitted(url_rules, *url)) return r.reply(fail(url_refused_text(*url)));
        auto opened = launcher.open(*url);
        if (!opened) return r.reply(fail(opened.error_message()));
        r.reply(nlohmann::ordered_json(nullptr));
    });
    registry.add("plugin:opener|open_path", [&launcher, path_rules](invoke_request& r) {
        auto path = required_text(r.args, "path");
        if (!path) return r.reply(fail(path.error_message()));
        std::error_code ec;
        auto canonical = fs::canonical(*path, ec).string();
        if (ec || !path_admitted(path_rules, canonical) || !opens_as_document(canonical))
            return r.reply(fail("Not allowed to open path " + *path));
        auto opened = launcher.open(canonical);
        if (!opened) return r.reply(fail(opened.error_message()));
        r.reply(nlohmann::ordered_json(nullptr));
    });
}

}  // namespace zelmo::shell
