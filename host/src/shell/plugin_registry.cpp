#include "shell/plugin_registry.h"

#include <stdexcept>

namespace zelmo::shell {

void plugin_registry::add(const std::string& name, handler h) {
    if (!handlers_.emplace(name, std::move(h)).second)
        throw std::logic_error("shell service registered twice: " + name);
}

void plugin_registry::handle(invoke_request& request) const {
    // The gate comes first: an operation outside the grant is refused the same way whether or not this shell
    // implements it.
    if (gate_ && !gate_(request)) return;
    auto it = handlers_.find(request.name);
    if (it == handlers_.end()) {
        request.reply(fail(command_not_found_text(request.name)));
        return;
    }
    it->second(request);
}

void plugin_registry::client_left(std::uint64_t client) const {
    for (const auto& hook : client_left_hooks_) hook(client);
}

}  // namespace zelmo::shell
