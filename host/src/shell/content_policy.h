#pragma once
// The content security policy sent with every HTML file of the page, in both transports: scripts only from our
// own origin (plus the hashes of the built scripts), no plugins, no <base> rewriting, and no framing by any page.
#include <span>
#include <string>
#include <string_view>

namespace zelmo::shell {

inline std::string content_security_policy(std::span<const std::string_view> script_hashes) {
    std::string policy = "script-src 'self'";
    for (auto h : script_hashes)
        if (!h.empty()) policy += " " + std::string(h);
    policy += "; object-src 'none'; base-uri 'none'; frame-ancestors 'none'";
    return policy;
}

inline bool is_html_key(std::string_view key) { return key.ends_with(".html") || key.ends_with(".htm"); }

}  // namespace zelmo::shell
