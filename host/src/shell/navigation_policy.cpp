#include "shell/navigation_policy.h"

#include <string>

namespace zelmo::shell {
namespace {

bool same_origin(std::string_view origin, std::string_view target) {
    return target == origin ||
           (target.size() > origin.size() && target.starts_with(origin) && target[origin.size()] == '/');
}

bool inside(std::string_view origin, std::string_view target) {
    if (target == "about:blank" || target == "about:srcdoc") return true;
    if (target.starts_with("blob:")) return same_origin(origin, target.substr(5));  // object URLs of our page
    return same_origin(origin, target);
}

// What the link opener takes: web addresses, mail and phone links.
bool opener_address(std::string_view target) {
    return target.starts_with("http://") || target.starts_with("https://") || target.starts_with("mailto:") ||
           target.starts_with("tel:");
}

}  // namespace

navigation_verdict decide_navigation(std::string_view origin, std::string_view target, bool new_window,
                                     bool followed_link) {
    if (!new_window && inside(origin, target)) return {true, false};
    if (!new_window && followed_link && target.starts_with("data:")) return {false, false, true};
    return {false, opener_address(target) && (new_window || followed_link)};
}

}  // namespace zelmo::shell
