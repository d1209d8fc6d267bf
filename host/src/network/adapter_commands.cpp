#include "app/not_available.h"
#include "network/network_commands.h"

namespace zelmo::network {

awaitable<result<json>> list_network_adapters(const command_context&) {
    co_return fail(not_available_text("list_network_adapters"));
}

awaitable<result<json>> set_network_adapter_ipv4(const command_context&, std::uint32_t, bool, std::string,
                                                 std::uint8_t, std::string) {
    co_return fail(not_available_text("set_network_adapter_ipv4"));
}

awaitable<result<json>> set_network_adapter_enabled(const command_context&, std::uint32_t, bool) {
    co_return fail(not_available_text("set_network_adapter_enabled"));
}

}  // namespace zelmo::network
