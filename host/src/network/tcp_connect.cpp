#include "network/tcp_connect.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace zelmo::network {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

asio::awaitable<connect_outcome> connect_within(const ipv4_octets& address, std::uint16_t port,
                                                std::chrono::milliseconds deadline) {
    auto ex = co_await asio::this_coro::executor;
    asio::ip::tcp::socket socket(ex);
    asio::steady_timer timer(ex);
    const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4(address), port);
    constexpr auto as_result = asio::as_tuple(asio::use_awaitable);

    const auto start = std::chrono::steady_clock::now();
    timer.expires_at(start + deadline);
    // Whichever finishes first cancels the other; an abandoned attempt's socket closes with `socket`.
    auto winner = co_await (socket.async_connect(endpoint, as_result) || timer.async_wait(as_result));
    connect_outcome out;
    out.elapsed = std::chrono::steady_clock::now() - start;
    if (winner.index() == 1) {
        out.outcome = connect_outcome::kind::deadline;
    } else if (auto [ec] = std::get<0>(winner); ec) {
        out.outcome = connect_outcome::kind::failed;
        out.error = ec;
    } else {
        out.outcome = connect_outcome::kind::established;
    }
    boost::system::error_code ignored;
    socket.close(ignored);
    co_return out;
}

}  // namespace zelmo::network
