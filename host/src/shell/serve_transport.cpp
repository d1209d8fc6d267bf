#include "shell/serve_transport.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>

#include "shell/content_policy.h"
#include "shell/seam_wire.h"
#include "shell/serve_http.h"
#include "shell/serve_seam.h"

namespace zelmo::shell {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

constexpr auto header_read_timeout = 30s;
constexpr auto idle_timeout = 120s;
constexpr auto flush_limit = 2s;  // how long stop_after_flush() waits for pages that do not read

constexpr std::chrono::milliseconds accept_backoff_min = 10ms;
constexpr std::chrono::milliseconds accept_backoff_max = 1s;
constexpr std::string_view repeated_header_text = "Ugyldig forespørsel: mer enn én Host- eller Origin-linje.";

constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

http::response<http::string_body> text_response(unsigned version, http::status status, std::string body) {
    http::response<http::string_body> res{status, version};
    common_headers(res);
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = std::move(body);
    res.prepare_payload();
    return res;
}

}  // namespace

std::string make_launch_secret() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random source");
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s.push_back(hex[b >> 4]);
        s.push_back(hex[b & 15]);
    }
    return s;
}

serve_transport::serve_transport(asio::io_context& main_io, const embedded_files& files, const seam& seam,
                                 std::string secret)
    : io_(main_io), files_(files), seam_(seam), secret_(std::move(secret)),
      large_files_(main_io.get_executor(), files) {}

serve_transport::~serve_transport() = default;

void raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);  // best effort: the accept loop copes with a low limit too
}

status serve_transport::listen(std::uint16_t port) {
    raise_descriptor_limit();
    beast::error_code ec;
    auto acceptor = std::make_unique<tcp::acceptor>(io_);
    tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
    acceptor->open(endpoint.protocol(), ec);
    if (!ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (ec == asio::error::address_in_use)
        return fail("Porten " + std::to_string(port) + " på 127.0.0.1 er allerede i bruk.");
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail("Kunne ikke lytte på 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
    port_ = acceptor->local_endpoint().port();
    acceptor_ = std::move(acceptor);
    asio::co_spawn(io_, accept_loop(), asio::detached);
    return ok_v;
}

std::string serve_transport::start_url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/#key=" + secret_;
}

bool serve_transport::host_allowed(std::string_view host) const {
    auto p = std::to_string(port_);
    return host == "127.0.0.1:" + p || host == "localhost:" + p;
}

bool serve_transport::origin_allowed(std::string_view origin) const {
    auto p = std::to_string(port_);
    return origin == "http://127.0.0.1:" + p || origin == "http://localhost:" + p;
}

bool serve_transport::secret_matches(std::string_view candidate) const {
    return candidate.size() == secret_.size() && CRYPTO_memcmp(candidate.data(), secret_.data(), secret_.size()) == 0;
}

void serve_transport::stop_after_flush() {
    asio::post(io_, [this] {
        beast::error_code ignored;
        if (acceptor_) acceptor_->close(ignored);
        asio::co_spawn(io_, drain_then_stop(), asio::detached);
    });
}

asio::awaitable<void> serve_transport::drain_then_stop() {
    const auto until = std::chrono::steady_clock::now() + flush_limit;
    asio::steady_timer tick(io_);
    auto sending = [this] {
        return std::ranges::any_of(clients_, [](const auto& client) { return client->sending(); });
    };
    while (sending() && std::chrono::steady_clock::now() < until) {
        tick.expires_after(5ms);
        co_await tick.async_wait(use_tuple);
    }
    for (const auto& client : clients_) client->drop();  // the pages see the end at once
    io_.stop();
}

void serve_transport::emit(std::string_view event, json payload) {
    asio::post(io_, [this, text = encode_event(event, payload)] {
        for (auto& client : clients_) client->send(text);
    });
}

asio::awaitable<void> serve_transport::accept_loop() {
    auto backoff = accept_backoff_min;
    asio::steady_timer pause(io_);
    for (;;) {
        auto [ec, socket] = co_await acceptor_->async_accept(use_tuple);
        if (ec == asio::error::operation_aborted) co_return;
        if (ec) {
            // Out of descriptors (or another passing fault): the pending connection stays queued, so an immediate
            // retry fails again at once and spins. Wait, longer each time, until a descriptor is free.
            pause.expires_after(backoff);
            auto [wait_ec] = co_await pause.async_wait(use_tuple);
            if (wait_ec == asio::error::operation_aborted) co_return;
            backoff = std::min(backoff * 2, accept_backoff_max);
            continue;
        }
        backoff = accept_backoff_min;
        asio::co_spawn(io_, serve_connection(std::move(socket)), asio::detached);
    }
}

asio::awaitable<void> serve_transport::serve_connection(tcp::socket socket) {
    // Replies and events are small messages answering the page's calls: send each at once, never held back
    // waiting for the acknowledgement of the one before.
    beast::error_code option_ec;
    socket.set_option(tcp::no_delay(true), option_ec);  // loopback: a failure only costs latency
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
        http::request_parser<http::string_body> parser;
        parser.body_limit(body_limit);
        stream.expires_after(header_read_timeout);
        auto [ec, n] = co_await http::async_read(stream, buffer, parser, use_tuple);
        if (ec) co_return;
        auto req = parser.release();
        const unsigned version = req.version();
        const bool keep_alive = req.keep_alive();
        std::string_view target = req.target();
        std::string_view path = target.substr(0, target.find('?'));
        if (auto hash = path.find('#'); hash != std::string_view::npos) path = path.substr(0, hash);

        http::message_generator reply = text_response(version, http::status::forbidden, "Ingen tilgang.");
        if (req.count(http::field::host) > 1 || req.count(http::field::origin) > 1) {
            // Two Host or Origin lines: which one a check reads is a guess, so the request is refused whole.
            reply = text_response(version, http::status::bad_request, std::string(repeated_header_text));
        } else if (!host_allowed(req[http::field::host])) {
            // A foreign Host header (DNS rebinding, another site) is refused before any file or the seam.
        } else if (path == seam_path) {
            // The launch key is proven on the seam's first message, not here: a cookie would go to every server on
            // 127.0.0.1 whatever its port.
            if (websocket::is_upgrade(req) && origin_allowed(req[http::field::origin])) {
                stream.expires_never();
                std::string origin(req[http::field::origin]);
                co_await serve_seam(*this, std::move(stream), std::move(req), std::move(origin));
                co_return;
            }
        } else if (req.method() != http::verb::get && req.method() != http::verb::head) {
            reply = text_response(version, http::status::method_not_allowed, "Metoden er ikke tillatt.");
        } else if (files_.serves_large(path)) {
            if (co_await large_files_.send(stream, path, version, keep_alive, req.method() == http::verb::head))
                continue;
            beast::error_code ignored;
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);  // peer may already be gone
            co_return;
        } else if (auto file = files_.serve(path)) {
            http::response<http::vector_body<std::uint8_t>> res{http::status::ok, version};
            common_headers(res);
            res.set(http::field::content_type, file->media_type);
            if (is_html_key(file->key)) res.set("Content-Security-Policy", files_.content_policy());
            res.body() = std::move(file->bytes);
            res.prepare_payload();
            if (req.method() == http::verb::head) res.body().clear();
            res.keep_alive(keep_alive);
            reply = std::move(res);
        } else {
            reply = text_response(version, http::status::not_found, "Fant ikke filen.");
        }
        stream.expires_after(idle_timeout);
        auto [wec, wn] = co_await beast::async_write(stream, std::move(reply), use_tuple);
        if (wec || !keep_alive) {
            beast::error_code ignored;
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);  // peer may already be gone
            co_return;
        }
    }
}

}  // namespace zelmo::shell
