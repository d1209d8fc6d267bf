#pragma once
// What every answer of serve mode's HTTP side carries, whichever part of the server writes it.
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/message.hpp>

namespace zelmo::shell {

template <class Body>
void common_headers(boost::beast::http::response<Body>& res) {
    res.set(boost::beast::http::field::server, "zelmo-intern");
    res.set("X-Content-Type-Options", "nosniff");
    res.set(boost::beast::http::field::cache_control, "no-store");
}

}  // namespace zelmo::shell
