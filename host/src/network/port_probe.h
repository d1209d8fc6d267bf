#pragma once
// The probe of one TCP port for the host inspector: up to three connect attempts under one permit of the
// inspection's semaphore.
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/async_semaphore.h"
#include "base/ipv4_rules.h"

namespace zelmo::network {

struct open_port {
    std::uint16_t port = 0;
    std::string service;
    std::string category;
    std::uint64_t latency_ms = 0;  // the successful attempt's own connect time
};

nlohmann::ordered_json to_json(const open_port& p);

inline constexpr int probe_attempts = 3;
inline constexpr std::chrono::milliseconds probe_pause_step{180};  // after failed attempt k: k x 180 ms

// Gives the open port, or nothing when no attempt connected. Never fails: every connect error counts the same.
boost::asio::awaitable<std::optional<open_port>> probe_port(ipv4_octets address, std::uint16_t port,
                                                            std::chrono::milliseconds timeout,
                                                            std::shared_ptr<async_semaphore> semaphore);

}  // namespace zelmo::network
