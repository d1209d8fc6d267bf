#include "vnc/bridge_handshake.h"

#include <algorithm>

namespace zelmo::vnc {
namespace {

namespace http = boost::beast::http;

// The path of an origin-form or absolute-form request target; an empty path counts as "/".
std::string_view target_path(std::string_view target) {
    if (!target.empty() && target.front() != '/') {
        auto scheme_end = target.find("://");
        if (scheme_end != std::string_view::npos) {
            auto path_start = target.find('/', scheme_end + 3);
            target = path_start == std::string_view::npos ? std::string_view{} : target.substr(path_start);
        }
    }
    return target.empty() ? std::string_view("/") : target;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool offers_binary(std::string_view value) {
    bool printable = std::all_of(value.begin(), value.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return c == '\t' || (u >= 0x20 && u <= 0x7e);
    });
    if (!printable) return false;
    while (true) {
        auto comma = value.find(',');
        if (trim_blanks(value.substr(0, comma)) == binary_subprotocol) return true;
        if (comma == std::string_view::npos) return false;
        value.remove_prefix(comma + 1);
    }
}

}  // namespace

handshake_decision check_bridge_handshake(const http::request<http::empty_body>& request, std::string_view token) {
    std::string_view target = request.target();
    if (target.find('?') != std::string_view::npos) return {};
    auto path = target_path(target);
    if (path.size() != token.size() + 1 || path.front() != '/' || path.substr(1) != token) return {};
    handshake_decision decision{.accepted = true};
    // Only the first header counts; Beast's find() returns the first of equal names.
    if (auto it = request.find(http::field::sec_websocket_protocol); it != request.end())
        decision.offer_binary = offers_binary(it->value());
    return decision;
}

}  // namespace zelmo::vnc
