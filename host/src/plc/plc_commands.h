#pragma once
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/command_context.h"
#include "base/result.h"

namespace zelmo::plc {

// Reads named variables from a PLC over EtherNet/IP; answers a list of variable values.
boost::asio::awaitable<result<nlohmann::ordered_json>> read_omron_variables(const command_context& ctx, std::string ip,
                                                                            std::vector<std::string> names,
                                                                            std::optional<std::uint64_t> timeout_ms);

}  // namespace zelmo::plc
