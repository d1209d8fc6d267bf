#include "shell/updater/update_reply.h"

#include <sys/utsname.h>

#include <nlohmann/json.hpp>
#include <regex>

namespace zelmo::shell::updater {
namespace {

void replace_all(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}

const char* const fetch_failed = "Could not fetch a valid release JSON from the remote";

}  // namespace

std::string machine_arch() {
    utsname u{};
    if (uname(&u) != 0) return "x86_64";
    std::string m = u.machine;
    if (m == "amd64") return "x86_64";
    if (m == "arm64") return "aarch64";
    return m;
}

std::string expand_endpoint(std::string_view endpoint, std::string_view current_version, const update_target& target) {
    std::string url(endpoint);
    const std::pair<std::string_view, std::string_view> vars[] = {{"current_version", current_version},
                                                                  {"target", target.target},
                                                                  {"arch", target.arch},
                                                                  {"bundle_type", target.bundle_type}};
    for (auto& [name, value] : vars) {
        std::string n(name);
        replace_all(url, "{{" + n + "}}", value);
        replace_all(url, "%7B%7B" + n + "%7D%7D", value);
        replace_all(url, "%7b%7b" + n + "%7d%7d", value);
    }
    return url;
}

bool is_rfc3339_date_time(std::string_view text) {
    static const std::regex form(R"(^\d{4}-\d{2}-\d{2}[Tt]\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:\d{2})$)");
    if (!std::regex_match(text.begin(), text.end(), form)) return false;
    auto num = [&](std::size_t at, std::size_t len) { return std::stoi(std::string(text.substr(at, len))); };
    int month = num(5, 2), day = num(8, 2), hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 60;
}

result<std::optional<offered_update>> parse_update_reply(long http_status, std::string_view body, const semver& current,
                                                         const update_target& target) {
    using json = nlohmann::ordered_json;
    if (http_status == 204) return std::optional<offered_update>{};
    if (http_status < 200 || http_status > 299) return fail(fetch_failed);
    json reply = json::parse(body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) return fail(fetch_failed);

    if (!reply.contains("version") || !reply["version"].is_string())
        return fail("the `version` field was not set on the updater response");
    std::string version_text = reply["version"].get<std::string>();
    if (!version_text.empty() && (version_text[0] == 'v' || version_text[0] == 'V')) version_text.erase(0, 1);
    auto version = semver::parse(version_text);
    if (!version) return fail("the `version` field on the updater response is not a semantic version: " + version_text);

    offered_update offer;
    offer.version = version->to_string();
    offer.current_version = current.to_string();
    if (reply.contains("notes") && reply["notes"].is_string()) offer.notes = reply["notes"].get<std::string>();
    if (reply.contains("pub_date") && !reply["pub_date"].is_null()) {
        if (!reply["pub_date"].is_string() || !is_rfc3339_date_time(reply["pub_date"].get<std::string>()))
            return fail("the `pub_date` field on the updater response is not an RFC 3339 date-time");
        offer.date = reply["pub_date"].get<std::string>();
    }

    auto text_member = [](const json& o, const char* key) -> std::optional<std::string> {
        if (o.is_object() && o.contains(key) && o[key].is_string()) return o[key].get<std::string>();
        return std::nullopt;
    };
    if (reply.contains("platforms")) {
        const json& platforms = reply["platforms"];
        auto keys = target.platform_keys();
        bool found = false;
        for (const auto& key : keys) {
            if (!platforms.is_object() || !platforms.contains(key)) continue;
            auto url = text_member(platforms[key], "url"), sig = text_member(platforms[key], "signature");
            if (url && sig) {
                offer.url = *url;
                offer.signature = *sig;
                found = true;
                break;
            }
        }
        if (!found) {
            std::string names;
            for (const auto& key : keys) names += (names.empty() ? "`" : " or `") + key + "`";
            return fail("the platform " + names + " was not found on the response `platforms` object");
        }
    } else {
        auto url = text_member(reply, "url");
        if (!url) return fail("the `url` field was not set on the updater response");
        auto sig = text_member(reply, "signature");
        if (!sig) return fail("the `signature` field was not set on the updater response");
        offer.url = *url;
        offer.signature = *sig;
    }
    if (!(*version > current)) return std::optional<offered_update>{};
    return std::optional<offered_update>{std::move(offer)};
}

}  // namespace zelmo::shell::updater
