#include "shell/window/loopback_filter.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace zelmo::window {
namespace {

using json = nlohmann::ordered_json;

// The sources of the directive `name` in `policy`.
std::vector<std::string_view> directive_sources(std::string_view policy, std::string_view name) {
    std::vector<std::string_view> out;
    while (!policy.empty()) {
        const auto end = policy.find(';');
        std::string_view directive = policy.substr(0, end);
        policy = end == std::string_view::npos ? std::string_view() : policy.substr(end + 1);
        std::vector<std::string_view> words;
        while (!directive.empty()) {
            const auto start = directive.find_first_not_of(' ');
            if (start == std::string_view::npos) break;
            directive.remove_prefix(start);
            const auto stop = directive.find(' ');
            words.push_back(directive.substr(0, stop));
            directive = stop == std::string_view::npos ? std::string_view() : directive.substr(stop);
        }
        if (!words.empty() && words.front() == name) out.assign(words.begin() + 1, words.end());
    }
    return out;
}

struct host_source {
    std::string_view scheme, host, port;  // port empty when the source names none
};

std::optional<host_source> read_source(std::string_view source) {
    const auto scheme_end = source.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    host_source out{source.substr(0, scheme_end), source.substr(scheme_end + 3), {}};
    out.host = out.host.substr(0, out.host.find('/'));
    if (const auto colon = out.host.rfind(':'); colon != std::string_view::npos && out.host.back() != ']') {
        out.port = out.host.substr(colon + 1);
        out.host = out.host.substr(0, colon);
    }
    if (out.host.empty()) return std::nullopt;
    return out;
}

// The text as a literal of the rules' regular expressions.
std::string literal(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::string_view(".*+?()[]{}|^$\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string loopback_filter_rules(std::string_view policy) {
    const auto sources = directive_sources(policy, "connect-src");
    json rules = json::array();
    std::vector<std::string_view> socket_hosts;
    for (auto source : sources)
        if (auto s = read_source(source); s && (s->scheme == "ws" || s->scheme == "wss")) {
            // Any port of the host ("*", as for the bridge), or the one port it names.
            const std::string port = s->port.empty() || s->port == "*" ? "[:/]" : ":" + literal(s->port) + "/";
            rules.push_back({{"trigger", {{"url-filter", "^https?://" + literal(s->host) + port}}},
                             {"action", {{"type", "block"}}}});
            socket_hosts.push_back(s->host);
        }
    for (auto source : sources)
        if (auto s = read_source(source); s && (s->scheme == "http" || s->scheme == "https") &&
                                          std::ranges::find(socket_hosts, s->host) != socket_hosts.end()) {
            const std::string origin = std::string(s->scheme) + "://" + std::string(s->host) +
                                       (s->port.empty() ? "" : ":" + std::string(s->port));
            rules.push_back({{"trigger", {{"url-filter", "^" + literal(origin) + "/"}}},
                             {"action", {{"type", "ignore-previous-rules"}}}});
        }
    return rules.dump();
}

status add_loopback_filter(WebKitUserContentManager* content, const std::string& store_dir, std::string_view policy) {
    const std::string rules = loopback_filter_rules(policy);
    if (rules == "[]") return ok_v;
    struct compiling {
        bool done = false;
        WebKitUserContentFilter* filter = nullptr;
        std::string error;
    } state;
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(store_dir.c_str());
    GBytes* source = g_bytes_new(rules.data(), rules.size());
    webkit_user_content_filter_store_save(
        store, "loopback", source, nullptr,
        +[](GObject* object, GAsyncResult* res, gpointer data) {
            auto* s = static_cast<compiling*>(data);
            GError* error = nullptr;
            s->filter =
                webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), res, &error);
            if (error) {
                s->error = error->message;
                g_error_free(error);
            }
            s->done = true;
        },
        &state);
    while (!state.done) g_main_context_iteration(nullptr, TRUE);
    g_bytes_unref(source);
    g_object_unref(store);
    if (!state.filter)
        return fail("Kan ikke åpne vinduet: sperren mot andre porter på maskinen kunne ikke settes opp (" +
                    state.error + ").");
    webkit_user_content_manager_add_filter(content, state.filter);
    webkit_user_content_filter_unref(state.filter);
    return ok_v;
}

}  // namespace zelmo::window
