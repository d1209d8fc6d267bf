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
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <iostream>

#include "shell/content_policy.h"
#include "shell/seam_wire.h"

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
constexpr auto flush_limit = 2s;              // how long stop_after_flush() waits for pages that do not read
constexpr auto key_timeout = 10s;             // an opened seam that has not proven the launch key by then is closed
constexpr std::size_t key_message_max = 256;  // {"key": "<64 hex digits>"} with room for spacing

constexpr std::chrono::milliseconds accept_backoff_min = 10ms;
constexpr std::chrono::milliseconds accept_backoff_max = 1s;
constexpr std::string_view repeated_header_text = "Ugyldig forespørsel: mer enn én Host- eller Origin-linje.";

constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

template <class Body>
void common_headers(http::response<Body>& res) {
    res.set(http::field::server, "zelmo-intern");
    res.set("X-Content-Type-Options", "nosniff");
    res.set(http::field::cache_control, "no-store");
}

http::response<http::string_body> text_response(unsigned version, http::status status, std::string body) {
    http::response<http::string_body> res{status, version};
    common_headers(res);
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = std::move(body);
    res.prepare_payload();
    return res;
}

}  // namespace

// One WebSocket connection of our own page: calls in, replies and events out.
class seam_client : public std::enable_shared_from_this<seam_client> {
public:
    seam_client(serve_transport& owner, websocket::stream<beast::tcp_stream> ws) : owner_(owner), ws_(std::move(ws)) {}

    asio::awaitable<void> run(http::request<http::string_body> upgrade) {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        auto [ec] = co_await ws_.async_accept(upgrade, use_tuple);
        if (ec) co_return;
        beast::flat_buffer buffer;
        if (!co_await prove_key(buffer)) co_return;
        owner_.clients_.insert(shared_from_this());
        for (;;) {
            auto [rec, n] = co_await ws_.async_read(buffer, use_tuple);
            if (rec) break;
            std::string text = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            handle_message(text);
        }
        closed_ = true;
        owner_.clients_.erase(shared_from_this());
    }

    // Main thread only.
    bool sending() const { return writing_ && !closed_; }
    void drop() {
        closed_ = true;
        beast::get_lowest_layer(ws_).close();
    }

    // Main thread only.
    void send(std::string message) {
        if (closed_) return;
        if (queue_.size() >= max_queued_messages) {
            // A page that stops reading is cut off rather than let the queue grow without bound.
            drop();
            return;
        }
        queue_.push_back(std::move(message));
        if (!writing_) {
            writing_ = true;
            asio::co_spawn(owner_.io_, write_loop(shared_from_this()), asio::detached);
        }
    }

private:
    // The first message must be {"key": "<launch secret>"}; anything else, or nothing within key_timeout, ends the
    // connection before a call runs. A wrong key is closed with stale_key_close_code so the page can tell the user
    // that its tab belongs to an earlier start of the program.
    asio::awaitable<bool> prove_key(beast::flat_buffer& buffer) {
        asio::steady_timer deadline(owner_.io_, key_timeout);
        deadline.async_wait([weak = weak_from_this()](beast::error_code ec) {
            if (auto self = weak.lock(); self && !ec) beast::get_lowest_layer(self->ws_).close();
        });
        ws_.read_message_max(key_message_max);  // a stranger's first message is small or refused
        auto [ec, n] = co_await ws_.async_read(buffer, use_tuple);
        deadline.cancel();
        if (ec) co_return false;
        ws_.read_message_max(serve_transport::read_message_max);
        json message = json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
        buffer.consume(buffer.size());
        if (message.is_object() && message.size() == 1 && message.contains("key") && message["key"].is_string() &&
            owner_.secret_matches(message["key"].get_ref<const std::string&>()))
            co_return true;
        auto code = static_cast<websocket::close_code>(serve_transport::stale_key_close_code);
        // The socket goes either way; a failed close has nothing left to tell.
        co_await ws_.async_close(websocket::close_reason(code, "launch key refused"), use_tuple);
        co_return false;
    }

    static asio::awaitable<void> write_loop(std::shared_ptr<seam_client> self) {
        while (!self->queue_.empty() && !self->closed_) {
            self->ws_.text(true);
            auto [ec, n] = co_await self->ws_.async_write(asio::buffer(self->queue_.front()), use_tuple);
            self->queue_.pop_front();
            if (ec) {
                self->closed_ = true;
                break;
            }
        }
        self->writing_ = false;
    }

    void handle_message(const std::string& text) {
        auto call = read_seam_call(text);
        if (!call) return;  // not a call of our client: dropped
        std::weak_ptr<seam_client> weak = shared_from_this();
        auto& io = owner_.io_;
        invoke_request request;
        request.name = std::move(call->name);
        request.args = std::move(call->args);
        request.window_label = "main";
        request.origin = origin_;
        request.reply = reply_channel(call->id, [weak, &io](std::string text) {
            asio::post(io, [weak, text = std::move(text)]() mutable {
                if (auto self = weak.lock()) self->send(std::move(text));
            });
        });
        if (call->refusal) return request.reply(fail(*call->refusal));
        owner_.seam_.invoke(std::move(request));
    }

public:
    std::string origin_;

private:
    serve_transport& owner_;
    websocket::stream<beast::tcp_stream> ws_;
    std::deque<std::string> queue_;
    bool writing_ = false;
    bool closed_ = false;
};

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
    : io_(main_io), files_(files), seam_(seam), secret_(std::move(secret)) {}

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
                websocket::stream<beast::tcp_stream> ws(std::move(stream));
                auto client = std::make_shared<seam_client>(*this, std::move(ws));
                client->origin_ = std::string(req[http::field::origin]);
                co_await client->run(std::move(req));
                co_return;
            }
        } else if (req.method() != http::verb::get && req.method() != http::verb::head) {
            reply = text_response(version, http::status::method_not_allowed, "Metoden er ikke tillatt.");
        } else if (auto file = files_.serve(path)) {
            http::response<http::vector_body<std::uint8_t>> res{http::status::ok, version};
            common_headers(res);
            res.set(http::field::content_type, file->media_type);
            if (is_html_key(file->key))
                res.set("Content-Security-Policy", content_security_policy(files_.script_hashes()));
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
