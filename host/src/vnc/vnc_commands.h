#pragma once
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "base/command_context.h"
#include "base/result.h"
#include "vnc/vnc_bridges.h"

namespace zelmo::vnc {

// Opens a bridge from a one-time local WebSocket to the HMI's VNC server; answers {id, url}.
boost::asio::awaitable<result<nlohmann::ordered_json>> open_vnc_bridge(const command_context& ctx, vnc_bridges& bridges,
                                                                       std::string ip, std::uint16_t port);
// Quick: closes the caller's own bridge; an unknown id is no failure.
result<nlohmann::ordered_json> close_vnc_bridge(const command_context& ctx, vnc_bridges& bridges, std::string id);

}  // namespace zelmo::vnc
