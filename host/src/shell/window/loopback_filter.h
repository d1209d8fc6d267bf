#pragma once
// Loopback is the page's only where it calls: the company service's origins that the content policy names, and
// WebSockets (the VNC bridge listens on a loopback port chosen at run time, so the policy names
// "ws://127.0.0.1:*"). A policy cannot say "WebSockets only": a ws: source also lets http: and https: through to
// the same host. So the web view also gets a content filter that blocks every http(s) request to a host the policy
// names for WebSockets, but for the http(s) origins the policy names itself.
//
// World: GTK main loop.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "base/result.h"

namespace zelmo::window {

// The filter's rules (WebKit's content rule list, JSON) for the content security policy `policy`; an empty list
// when its connect-src names no WebSocket host.
std::string loopback_filter_rules(std::string_view policy);

// Compiles the rules for `policy` into `store_dir` and adds them to `content`, before any page loads (it takes a
// few milliseconds, on the main loop).
status add_loopback_filter(WebKitUserContentManager* content, const std::string& store_dir, std::string_view policy);

}  // namespace zelmo::window
