#pragma once
// The content security policy sent with every HTML file of the page, in both transports: the web build's fetch
// directives (where pictures, requests, workers and frames may come from), scripts only from our own origin (plus
// the hashes of the built scripts), no plugins, no <base> rewriting, no form that sends itself anywhere (the page's
// forms are handled by its own script), and no framing by any page.
#include <span>
#include <string>
#include <string_view>

namespace zelmo::shell {

inline std::string content_security_policy(std::span<const std::string_view> script_hashes,
                                           std::string_view fetch_policy = {}) {
    std::string policy = fetch_policy.empty() ? std::string() : std::string(fetch_policy) + "; ";
    policy += "script-src 'self'";
    for (auto h : script_hashes)
        if (!h.empty()) policy += " " + std::string(h);
    policy += "; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    return policy;
}

inline bool is_html_key(std::string_view key) { return key.ends_with(".html") || key.ends_with(".htm"); }

}  // namespace zelmo::shell
