#pragma once
// The window's operations and the page's event subscriptions.
//
//   plugin:window|is_maximized              {} -> bool
//   plugin:window|minimize                  {} -> null
//   plugin:window|toggle_maximize           {} -> null
//   plugin:window|internal_toggle_maximize  {} -> null   (double press on a drag region)
//   plugin:window|start_dragging            {} -> null   (left press on a drag region)
//   plugin:window|close                     {} -> null   (a close request: "vendra://close-requested" goes to the
//                                                         page while it listens for it, else the window closes)
//   plugin:window|destroy                   {} -> null   (closes at once)
//   plugin:event|listen    {event} -> listener id (number)
//   plugin:event|unlisten  {event, eventId} -> null
// Events to the page: "vendra://resize" {width, height} (logical pixels), "vendra://close-requested" null.
//
// World: main thread.
#include <cstdint>
#include <map>
#include <string>

#include "shell/plugin_registry.h"

namespace zelmo::shell {

inline constexpr std::string_view resized_event = "vendra://resize";
inline constexpr std::string_view close_requested_event = "vendra://close-requested";

class window_controls {
public:
    virtual ~window_controls() = default;
    virtual bool is_maximized() = 0;
    virtual void minimize() = 0;
    virtual void toggle_maximize() = 0;
    virtual void start_dragging() = 0;
    virtual void request_close() = 0;
    virtual void destroy() = 0;
};

// Which events the page listens for, as it told us through plugin:event|listen. Main thread only.
class event_listeners {
public:
    std::uint64_t add(const std::string& event);
    void remove(const std::string& event, std::uint64_t id);
    bool any(std::string_view event) const;

private:
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, std::string> listeners_;
};

void register_event_services(plugin_registry& registry, event_listeners& listeners);
void register_window_operations(plugin_registry& registry, window_controls& window);

}  // namespace zelmo::shell
