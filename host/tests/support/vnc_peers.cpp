#include "support/vnc_peers.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

namespace zelmo::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Runs one asynchronous operation on `io` and gives up (cancelling it) after `limit`.
template <class Cancel, class Start>
error_code run_limited(asio::io_context& io, milliseconds limit, Cancel cancel, Start start) {
    error_code result = asio::error::timed_out;
    bool done = false;
    asio::steady_timer timer(io, limit);
    timer.async_wait([&](error_code ec) {
        if (!ec && !done) cancel();
    });
    start([&](error_code ec) {
        done = true;
        result = ec;
        timer.cancel();
    });
    io.restart();
    io.run();
    return done && result != asio::error::operation_aborted ? result : asio::error::timed_out;
}

}  // namespace

timed_socket::timed_socket(tcp::socket socket) : socket_(io_) { socket_.assign(tcp::v4(), socket.release()); }

timed_socket::~timed_socket() { close(); }

std::optional<std::string> timed_socket::read_some(milliseconds limit) {
    std::string data(64 * 1024, '\0');
    std::size_t n = 0;
    auto ec = run_limited(
        io_, scaled(limit), [&] { socket_.cancel(); },
        [&](auto done) {
            socket_.async_read_some(asio::buffer(data), [&, done](error_code e, std::size_t got) {
                n = got;
                done(e);
            });
        });
    if (ec == asio::error::eof) return std::string();
    if (ec) return std::nullopt;
    data.resize(n);
    return data;
}

std::optional<std::string> timed_socket::read_exactly(std::size_t n, milliseconds limit) {
    std::string data(n, '\0');
    auto ec = run_limited(
        io_, scaled(limit), [&] { socket_.cancel(); },
        [&](auto done) {
            asio::async_read(socket_, asio::buffer(data), [done](error_code e, std::size_t) { done(e); });
        });
    if (ec) return std::nullopt;
    return data;
}

bool timed_socket::write(const std::string& bytes, milliseconds limit) {
    auto ec = run_limited(
        io_, scaled(limit), [&] { socket_.cancel(); },
        [&](auto done) {
            asio::async_write(socket_, asio::buffer(bytes), [done](error_code e, std::size_t) { done(e); });
        });
    return !ec;
}

bool timed_socket::peer_closed(milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + scaled(limit);
    while (std::chrono::steady_clock::now() < deadline) {
        char byte;
        auto ec = run_limited(
            io_, std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()),
            [&] { socket_.cancel(); },
            [&](auto done) {
                socket_.async_read_some(asio::buffer(&byte, 1), [done](error_code e, std::size_t) { done(e); });
            });
        if (ec == asio::error::timed_out) return false;
        if (ec) return true;  // end of stream or reset
    }
    return false;
}

void timed_socket::close() {
    error_code ignored;
    socket_.close(ignored);
}

scripted_hmi::scripted_hmi() : acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    port_ = acceptor_.local_endpoint().port();
}

tcp::endpoint scripted_hmi::endpoint() const { return {asio::ip::address_v4::loopback(), port_}; }

std::unique_ptr<timed_socket> scripted_hmi::accept(milliseconds limit, int receive_buffer) {
    tcp::socket socket(io_);
    auto ec = run_limited(
        io_, scaled(limit), [&] { acceptor_.cancel(); },
        [&](auto done) { acceptor_.async_accept(socket, [done](error_code e) { done(e); }); });
    if (ec) return nullptr;
    if (receive_buffer > 0) socket.set_option(asio::socket_base::receive_buffer_size(receive_buffer));
    return std::make_unique<timed_socket>(std::move(socket));
}

ws_viewer::ws_viewer(std::uint16_t port, const std::string& target, const std::map<std::string, std::string>& headers)
    : ws_(io_) {
    error_code ec;
    beast::get_lowest_layer(ws_).socket().connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
    if (ec) {
        handshake_error_ = ec;
        return;
    }
    connected_ = true;
    ws_.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
        for (auto& [name, value] : headers) request.set(name, value);
    }));
    beast::get_lowest_layer(ws_).expires_after(scaled(5s));
    ws_.async_handshake(response_, "127.0.0.1:" + std::to_string(port), target,
                        [this](error_code e) { handshake_error_ = e; });
    io_.run();
    beast::get_lowest_layer(ws_).expires_never();
    ws_.binary(true);
}

std::optional<std::string> ws_viewer::header(const std::string& name) const {
    auto it = response_.find(name);
    if (it == response_.end()) return std::nullopt;
    return std::string(it->value());
}

bool ws_viewer::send(const std::string& bytes, bool binary, milliseconds limit) {
    ws_.binary(binary);
    error_code ec;
    beast::get_lowest_layer(ws_).expires_after(scaled(limit));
    ws_.async_write(asio::buffer(bytes), [&](error_code e, std::size_t) { ec = e; });
    io_.restart();
    io_.run();
    beast::get_lowest_layer(ws_).expires_never();
    return !ec;
}

ws_viewer::message ws_viewer::read(milliseconds limit) {
    message out;
    buffer_.consume(buffer_.size());
    beast::get_lowest_layer(ws_).expires_after(scaled(limit));
    ws_.async_read(buffer_, [&](error_code e, std::size_t) { out.error = e; });
    io_.restart();
    io_.run();
    beast::get_lowest_layer(ws_).expires_never();
    if (!out.error) {
        out.data = beast::buffers_to_string(buffer_.data());
        out.binary = ws_.got_binary();
    }
    return out;
}

bool ws_viewer::ping(const std::string& payload, milliseconds limit) {
    error_code ec;
    beast::get_lowest_layer(ws_).expires_after(scaled(limit));
    ws_.async_ping(websocket::ping_data(payload.c_str()), [&](error_code e) { ec = e; });
    io_.restart();
    io_.run();
    beast::get_lowest_layer(ws_).expires_never();
    return !ec;
}

void ws_viewer::close() {
    beast::get_lowest_layer(ws_).expires_after(scaled(5s));
    ws_.async_close(websocket::close_code::normal, [](error_code) {});
    io_.restart();
    io_.run();
}

bool ws_viewer::write_raw(const std::string& bytes, milliseconds limit) {
    error_code ec;
    auto& socket = beast::get_lowest_layer(ws_).socket();
    ec = run_limited(
        io_, scaled(limit), [&] { socket.cancel(); },
        [&](auto done) {
            asio::async_write(socket, asio::buffer(bytes), [done](error_code e, std::size_t) { done(e); });
        });
    return !ec;
}

bool port_refuses(std::uint16_t port) {
    asio::io_context io;
    tcp::socket socket(io);
    error_code ec;
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
    return ec == asio::error::connection_refused;
}

}  // namespace zelmo::test
