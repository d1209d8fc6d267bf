#include "shell/services/window_operations.h"

#include "shell/services/service_args.h"

namespace zelmo::shell {

std::uint64_t event_listeners::add(const std::string& event) {
    auto id = next_id_++;
    listeners_.emplace(id, event);
    return id;
}

void event_listeners::remove(const std::string& event, std::uint64_t id) {
    auto it = listeners_.find(id);
    if (it != listeners_.end() && it->second == event) listeners_.erase(it);
}

bool event_listeners::any(std::string_view event) const {
    for (auto& [id, name] : listeners_)
        if (name == event) return true;
    return false;
}

void register_event_services(plugin_registry& registry, event_listeners& listeners) {
    registry.add("plugin:event|listen", [&listeners](invoke_request& r) {
        auto event = required_text(r.args, "event");
        if (!event) return r.reply(fail(event.error_message()));
        r.reply(nlohmann::ordered_json(listeners.add(*event)));
    });
    registry.add("plugin:event|unlisten", [&listeners](invoke_request& r) {
        auto event = required_text(r.args, "event");
        if (!event) return r.reply(fail(event.error_message()));
        if (!r.args.contains("eventId") || !r.args["eventId"].is_number_unsigned())
            return r.reply(fail("invalid args `eventId`: expected a number"));
        listeners.remove(*event, r.args["eventId"].get<std::uint64_t>());
        r.reply(nlohmann::ordered_json(nullptr));
    });
}

void register_window_operations(plugin_registry& registry, window_controls& window) {
    auto action = [&registry, &window](const char* name, void (window_controls::*op)()) {
        registry.add(std::string("plugin:window|") + name, [&window, op](invoke_request& r) {
            // Answer first: a close or destroy may end the page before a later reply could reach it.
            r.reply(nlohmann::ordered_json(nullptr));
            (window.*op)();
        });
    };
    action("minimize", &window_controls::minimize);
    action("toggle_maximize", &window_controls::toggle_maximize);
    action("internal_toggle_maximize", &window_controls::toggle_maximize);
    action("start_dragging", &window_controls::start_dragging);
    action("close", &window_controls::request_close);
    action("destroy", &window_controls::destroy);
    registry.add("plugin:window|is_maximized",
                 [&window](invoke_request& r) { r.reply(nlohmann::ordered_json(window.is_maximized())); });
}

}  // namespace zelmo::shell
