#include "vnc/vnc_commands.h"

#include "app/not_available.h"

namespace zelmo::vnc {

boost::asio::awaitable<result<nlohmann::json>> open_vnc_bridge(const command_context&, std::string, std::uint16_t) {
    co_return fail(not_available_text("open_vnc_bridge"));
}

result<nlohmann::json> close_vnc_bridge(const command_context&, std::string) {
    return fail(not_available_text("close_vnc_bridge"));
}

}  // namespace zelmo::vnc
