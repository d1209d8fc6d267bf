#pragma once
// Peers for bridge tests on 127.0.0.1: a scripted TCP server standing in for an HMI's VNC server, a WebSocket
// client standing in for the viewer, and an event sink that records what a bridge reports. Every blocking call
// takes a time limit (a quiet machine's, scaled: support/test_time.h) so a broken bridge fails a test instead of
// hanging it.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/events.h"
#include "support/recording_sink.h"

namespace zelmo::test {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// A connected TCP socket with time-limited blocking reads and writes.
class timed_socket {
public:
    explicit timed_socket(boost::asio::ip::tcp::socket socket);
    ~timed_socket();
    // Reads whatever arrives first; "" on end of stream; nullopt on timeout or error.
    std::optional<std::string> read_some(milliseconds limit = 5s);
    // Reads exactly n bytes.
    std::optional<std::string> read_exactly(std::size_t n, milliseconds limit = 5s);
    bool write(const std::string& bytes, milliseconds limit = 5s);
    // True when the peer closed (end of stream or reset) within the limit.
    bool peer_closed(milliseconds limit = 5s);
    void close();
    boost::asio::ip::tcp::socket& socket() { return socket_; }

private:
    boost::asio::io_context io_;
    boost::asio::ip::tcp::socket socket_;
};

// The stand-in for an HMI's VNC server: listens on 127.0.0.1 and hands out accepted connections.
class scripted_hmi {
public:
    scripted_hmi();
    std::uint16_t port() const { return port_; }
    boost::asio::ip::tcp::endpoint endpoint() const;
    // The next connection, or nullopt when none came within the limit. `receive_buffer` shrinks the
    // connection's kernel buffer (to make a peer that stops reading fill up quickly).
    std::unique_ptr<timed_socket> accept(milliseconds limit = 5s, int receive_buffer = 0);

private:
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;
};

// The viewer: a WebSocket client on 127.0.0.1.
class ws_viewer {
public:
    using stream = boost::beast::websocket::stream<boost::beast::tcp_stream>;

    // Connects (refused when the bridge's port is closed) and runs the client handshake.
    ws_viewer(std::uint16_t port, const std::string& target, const std::map<std::string, std::string>& headers = {});
    bool connected() const { return connected_; }
    bool upgraded() const { return !handshake_error_; }
    const boost::beast::websocket::response_type& response() const { return response_; }
    std::optional<std::string> header(const std::string& name) const;

    bool send(const std::string& bytes, bool binary = true, milliseconds limit = 5s);
    // The next message: nullopt on timeout; `error` tells how the read ended (closed, eof...).
    struct message {
        std::optional<std::string> data;
        bool binary = false;
        boost::system::error_code error;
    };
    message read(milliseconds limit = 5s);
    bool ping(const std::string& payload, milliseconds limit = 5s);
    void close();
    // Raw bytes on the connection, for malformed frames.
    bool write_raw(const std::string& bytes, milliseconds limit = 5s);
    stream& ws() { return ws_; }

private:
    boost::asio::io_context io_;
    stream ws_;
    boost::beast::flat_buffer buffer_;
    boost::beast::websocket::response_type response_;
    boost::system::error_code handshake_error_;
    bool connected_ = false;
};

// True when a TCP connection to 127.0.0.1:port is refused.
bool port_refuses(std::uint16_t port);

}  // namespace zelmo::test
