#pragma once
// Serve mode's seam: one WebSocket connection of our own page (calls in, replies and events out), split from the
// HTTP side of serve_transport.cpp so that the two compile side by side.
#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string>

namespace zelmo::shell {

class serve_transport;

// What serve_transport needs of a live seam connection. Main thread only.
class seam_client {
public:
    virtual ~seam_client() = default;
    virtual bool sending() const = 0;  // messages queued or being written
    virtual void drop() = 0;           // closes the socket at once
    virtual void send(std::string message) = 0;
};

// Upgrades the request to a WebSocket, waits for the launch key and then serves the page's calls until the socket
// closes. The caller has checked the Host header, the Origin (given here) and that this is an upgrade.
boost::asio::awaitable<void> serve_seam(serve_transport& owner, boost::beast::tcp_stream stream,
                                        boost::beast::http::request<boost::beast::http::string_body> upgrade,
                                        std::string origin);

}  // namespace zelmo::shell
