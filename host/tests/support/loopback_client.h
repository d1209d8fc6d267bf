#pragma once
// Small blocking HTTP and WebSocket clients for tests against servers on 127.0.0.1.
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmo::test {

struct http_reply {
    int status = 0;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

// One request; `headers` may override Host.
http_reply http_get(std::uint16_t port, const std::string& target,
                    const std::map<std::string, std::string>& headers = {});

// Opens a WebSocket, sends the text messages in order and waits for `wanted` text messages (the first is `reply`,
// all are in `received`) or the server's close (close_code); none when the handshake fails.
struct ws_exchange {
    bool upgraded = false;
    int handshake_status = 0;
    std::optional<std::string> reply;
    std::vector<std::string> received;
    std::optional<int> close_code;
};
ws_exchange ws_send_and_receive(std::uint16_t port, const std::string& target,
                                const std::map<std::string, std::string>& headers,
                                const std::vector<std::string>& messages, std::size_t wanted = 1);

// A WebSocket that stays open for as long as the test wants: text messages go out when sent, and come in only when
// asked for, so that a test can play a page that stops reading. `receive_buffer` (bytes) is set on the socket
// before it connects when not 0, so that little waits in the kernel for a reader that does not read.
class ws_session {
public:
    ws_session(std::uint16_t port, const std::string& target, const std::map<std::string, std::string>& headers,
               int receive_buffer = 0);
    bool upgraded() const { return upgraded_; }
    int handshake_status() const { return handshake_status_; }
    // False once the connection has failed.
    bool send(const std::string& text);
    // The next text message; none once the connection has closed (close_code() then tells the server's code).
    std::optional<std::string> receive();
    std::optional<int> close_code() const { return close_code_; }
    // Says goodbye the WebSocket way (waiting a few seconds at most for the server's answer).
    void close();

private:
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    bool upgraded_ = false;
    int handshake_status_ = 0;
    std::optional<int> close_code_;
};

}  // namespace zelmo::test
