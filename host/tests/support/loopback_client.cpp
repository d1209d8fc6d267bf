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

ws_session::ws_session(std::uint16_t port, const std::string& target, const std::map<std::string, std::string>& headers,
                       int receive_buffer)
    : ws_(io_) {
    auto& socket = beast::get_lowest_layer(ws_).socket();
    socket.open(tcp::v4());
    if (receive_buffer > 0) socket.set_option(asio::socket_base::receive_buffer_size(receive_buffer));
    beast::get_lowest_layer(ws_).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    beast::get_lowest_layer(ws_).expires_after(scaled(std::chrono::seconds(10)));
    ws_.set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
        for (auto& [k, v] : headers)
            if (k != "Host") req.set(k, v);
    }));
    websocket::response_type res;
    beast::error_code ec;
    auto host = headers.count("Host") ? headers.at("Host") : "127.0.0.1:" + std::to_string(port);
    ws_.handshake(res, host, target, ec);
    handshake_status_ = static_cast<int>(res.result_int());
    upgraded_ = !ec;
    ws_.text(true);
    ws_.read_message_max(0);
    beast::get_lowest_layer(ws_).expires_never();
}

bool ws_session::send(const std::string& text) {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).expires_after(scaled(std::chrono::seconds(30)));
    ws_.write(asio::buffer(text), ec);
    return !ec;
}

std::optional<std::string> ws_session::receive() {
    beast::error_code ec;
    beast::flat_buffer buffer;
    beast::get_lowest_layer(ws_).expires_after(scaled(std::chrono::seconds(30)));
    ws_.read(buffer, ec);
    if (ec == websocket::error::closed) close_code_ = ws_.reason().code;
    if (ec) return std::nullopt;
    return beast::buffers_to_string(buffer.data());
}

void ws_session::close() {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).expires_after(scaled(std::chrono::seconds(5)));
    ws_.close(websocket::close_code::normal, ec);
}

ws_exchange ws_send_and_receive(std::uint16_t port, const std::string& target,
                                const std::map<std::string, std::string>& headers,
                                const std::vector<std::string>& messages, std::size_t wanted) {
    ws_session session(port, target, headers);
    ws_exchange out;
    out.handshake_status = session.handshake_status();
    if (!session.upgraded()) return out;
    out.upgraded = true;
    bool open = true;
    for (const auto& message : messages)
        if (!(open = session.send(message))) break;
    while (open && out.received.size() < wanted) {
        auto message = session.receive();
        if (!message) break;
        out.received.push_back(std::move(*message));
    }
    if (!out.received.empty()) out.reply = out.received.front();
    out.close_code = session.close_code();
    session.close();
    return out;
}

}  // namespace zelmo::test
