#include "vnc/vnc_commands.h"

#include <boost/asio/ip/tcp.hpp>

#include "vnc/bridge_token.h"
#include "vnc/vnc_target.h"

namespace zelmo::vnc {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

asio::awaitable<result<nlohmann::ordered_json>> open_vnc_bridge(const command_context& ctx, vnc_bridges& bridges,
                                                                std::string ip, std::uint16_t port) {
    auto target = validate_vnc_target(ip, port);
    if (!target) co_return fail(target.error_message());

    // The listener is bound here, so the URL's port is real before the page hears of it.
    boost::system::error_code ec;
    auto executor = bridges.next_executor();
    tcp::acceptor listener(executor);
    listener.open(tcp::v4(), ec);
    if (!ec) listener.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0), ec);
    if (!ec) listener.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) co_return fail(ec.message());
    auto local = listener.local_endpoint(ec);
    if (ec) co_return fail(ec.message());

    auto id = make_uuid_v4();
    auto token = make_uuid_v4();
    if (!id || !token) co_return fail(std::string(open_failed_text));
    auto url = "ws://127.0.0.1:" + std::to_string(local.port()) + "/" + *token;

    auto added = bridges.add(*id, ctx.window_label, [&] {
        return start_bridge_task(executor,
                                 bridge_start{std::move(listener), std::move(*token), *target, ctx.events, *id});
    });
    if (!added) co_return fail(added.error_message());
    co_return nlohmann::ordered_json{{"id", *id}, {"url", url}};
}

result<nlohmann::ordered_json> close_vnc_bridge(const command_context& ctx, vnc_bridges& bridges, std::string id) {
    auto closed = bridges.close_own(id, ctx.window_label);
    if (!closed) return fail(closed.error_message());
    return nlohmann::ordered_json(nullptr);
}

}  // namespace zelmo::vnc
