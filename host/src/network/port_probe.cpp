#include "network/port_probe.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "network/service_table.h"
#include "network/tcp_connect.h"

namespace zelmo::network {

namespace asio = boost::asio;

nlohmann::ordered_json to_json(const open_port& p) {
    return {{"port", p.port}, {"service", p.service}, {"category", p.category}, {"latencyMs", p.latency_ms}};
}

asio::awaitable<std::optional<open_port>> probe_port(ipv4_octets address, std::uint16_t port,
                                                     std::chrono::milliseconds timeout,
                                                     std::shared_ptr<async_semaphore> semaphore) {
    // The permit covers every attempt and pause, so a call never has more than its permits' worth of ports
    // under way.
    auto permit = co_await semaphore->acquire();
    for (int attempt = 1; attempt <= probe_attempts; ++attempt) {
        auto outcome = co_await connect_within(address, port, timeout);
        if (outcome.outcome == connect_outcome::kind::established) {
            auto info = service_for_port(port);
            co_return open_port{port, std::string(info.service), std::string(info.category), outcome.elapsed_ms()};
        }
        if (attempt < probe_attempts) {
            asio::steady_timer pause(co_await asio::this_coro::executor, probe_pause_step * attempt);
            co_await pause.async_wait(asio::use_awaitable);
        }
    }
    co_return std::nullopt;
}

}  // namespace zelmo::network
