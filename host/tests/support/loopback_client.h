#pragma once
// Small blocking HTTP and WebSocket clients for tests against servers on 127.0.0.1.
#include <boost/beast/http.hpp>
#include <cstdint>
#include <map>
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

}  // namespace zelmo::test
