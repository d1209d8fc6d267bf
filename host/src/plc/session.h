#pragma once
// One PLC read over EtherNet/IP: connect, RegisterSession, one SendRRData Read Tag per name, UnRegisterSession,
// close. Blocking; runs on one worker of the blocking pool while that worker holds the read lock.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ipv4_rules.h"
#include "base/result.h"
#include "plc/frames.h"
#include "plc/plc_socket.h"
#include "plc/variable_value.h"

namespace zelmo::plc {

inline constexpr std::uint16_t enip_port = 44818;
inline constexpr std::chrono::milliseconds pause_between_reads{20};
inline constexpr std::chrono::milliseconds unregister_write_timeout{200};
inline constexpr std::chrono::seconds min_overall_read_time{20};
inline constexpr int overall_read_time_factor = 7;

struct plc_endpoint {
    ipv4_octets address{};
    std::uint16_t port = enip_port;
};

struct read_timing {
    std::chrono::milliseconds call;     // T: the connect, RegisterSession and each request
    std::chrono::milliseconds overall;  // the whole read, from before the connect
};

// The larger of 7 × T and 20 s.
std::chrono::milliseconds overall_read_time(std::chrono::milliseconds call_timeout);

// The reply of one encapsulated exchange.
struct encapsulated_reply {
    std::uint32_t session = 0;
    bytes data;
};

// Sends one request and receives its checked reply before `deadline`.
result<encapsulated_reply> send_encapsulated(plc_socket& socket, std::uint16_t command, std::uint32_t session,
                                             std::uint64_t context, std::span<const std::uint8_t> data,
                                             plc_clock::time_point deadline);

// Reads every name (with its request from build_read_requests) in order: one value per name, or one text when
// the connection or the session could not be set up.
result<std::vector<variable_value>> read_plc_variables(const plc_endpoint& endpoint,
                                                       const std::vector<std::string>& names,
                                                       const std::vector<bytes>& requests, read_timing timing);

}  // namespace zelmo::plc
