#include "support/loopback_client.h"

#include "support/test_time.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace zelmo::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

http_reply http_get(std::uint16_t port, const std::string& target, const std::map<std::string, std::string>& headers) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::empty_body> req{http::verb::get, target, 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    for (auto& [k, v] : headers) req.set(k, v);
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(256 * 1024 * 1024);
    http::read(stream, buffer, parser);
    auto res = parser.release();
    http_reply reply;
    reply.status = static_cast<int>(res.result_int());
    for (auto& f : res) {
        std::string name(f.name_string());
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        reply.headers[name] = std::string(f.value());
    }
    reply.body = res.body();
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    return reply;
}

ws_exchange ws_send_and_receive(std::uint16_t port, const std::string& target,
                                const std::map<std::string, std::string>& headers,
                                const std::vector<std::string>& messages, std::size_t wanted) {
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws(io);
    beast::get_lowest_layer(ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    beast::get_lowest_layer(ws).expires_after(scaled(std::chrono::seconds(10)));
    ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
        for (auto& [k, v] : headers)
            if (k != "Host") req.set(k, v);
    }));
    ws_exchange out;
    websocket::response_type res;
    beast::error_code ec;
    auto host = headers.count("Host") ? headers.at("Host") : "127.0.0.1:" + std::to_string(port);
    ws.handshake(res, host, target, ec);
    out.handshake_status = static_cast<int>(res.result_int());
    if (ec) return out;
    out.upgraded = true;
    ws.text(true);
    for (const auto& message : messages) {
        ws.write(asio::buffer(message), ec);
        if (ec) break;
    }
    while (!ec && out.received.size() < wanted) {
        beast::flat_buffer buffer;
        ws.read(buffer, ec);
        if (!ec) out.received.push_back(beast::buffers_to_string(buffer.data()));
    }
    if (!out.received.empty()) out.reply = out.received.front();
    if (ec == websocket::error::closed) out.close_code = ws.reason().code;
    ws.close(websocket::close_code::normal, ec);
    return out;
}

}  // namespace zelmo::test
