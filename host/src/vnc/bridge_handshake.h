#pragma once
// Who may open a bridge's WebSocket: only a request for "/" followed by the session's token, byte for byte,
// with no query. The one sub-protocol the bridge names is "binary", and only when the viewer offers it.
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <string_view>

namespace zelmo::vnc {

inline constexpr std::string_view refused_handshake_body = "Ugyldig VNC-økt";
inline constexpr std::string_view binary_subprotocol = "binary";

struct handshake_decision {
    bool accepted = false;
    bool offer_binary = false;  // answer "Sec-WebSocket-Protocol: binary"
};

handshake_decision check_bridge_handshake(const boost::beast::http::request<boost::beast::http::empty_body>& request,
                                          std::string_view token);

}  // namespace zelmo::vnc
