#pragma once
// One TCP connection attempt raced against a deadline. The connection, when made, is closed at once without
// sending or reading anything.
#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstdint>

#include "base/ipv4_rules.h"

namespace zelmo::network {

struct connect_outcome {
    enum class kind { established, failed, deadline };
    kind outcome = kind::failed;
    boost::system::error_code error;                // set when outcome is failed
    std::chrono::steady_clock::duration elapsed{};  // from the start of the attempt to its outcome

    std::uint64_t elapsed_ms() const {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
};

boost::asio::awaitable<connect_outcome> connect_within(const ipv4_octets& address, std::uint16_t port,
                                                       std::chrono::milliseconds deadline);

}  // namespace zelmo::network
