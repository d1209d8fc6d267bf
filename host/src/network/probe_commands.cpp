#include "app/not_available.h"
#include "network/network_commands.h"

namespace zelmo::network {

std::atomic<std::uint64_t> monitor_generation{0};

awaitable<result<json>> check_network_port(const command_context&, std::string, std::uint16_t) {
    co_return fail(not_available_text("check_network_port"));
}

awaitable<result<json>> inspect_network_host(const command_context&, std::string, std::vector<std::uint16_t>,
                                             std::uint64_t) {
    co_return fail(not_available_text("inspect_network_host"));
}

result<json> start_network_monitor(const command_context&, std::vector<std::string>, std::vector<std::string>,
                                   std::uint64_t, std::uint64_t, std::uint64_t) {
    return fail(not_available_text("start_network_monitor"));
}

}  // namespace zelmo::network
