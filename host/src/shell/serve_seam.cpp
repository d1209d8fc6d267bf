#include "shell/serve_seam.h"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <memory>

#include "shell/seam_wire.h"
#include "shell/serve_transport.h"

namespace zelmo::shell {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

constexpr auto key_timeout = 10s;             // an opened seam that has not proven the launch key by then is closed
constexpr std::size_t key_message_max = 256;  // {"key": "<64 hex digits>"} with room for spacing
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t read_piece_bytes = 64 * 1024;  // a call is read in pieces of at most this
// A socket's read buffer keeps at most this between calls: one grown for a large call is given back after it, so an
// idle page holds kilobytes, not its largest call.
constexpr std::size_t kept_read_buffer_bytes = 2 * read_piece_bytes;

}  // namespace

// One WebSocket connection of our own page: calls in, replies and events out.
class seam_connection final : public seam_client, public std::enable_shared_from_this<seam_connection> {
public:
    seam_connection(serve_transport& owner, beast::tcp_stream stream, std::string origin)
        : owner_(owner), ws_(std::move(stream)), origin_(std::move(origin)) {}

    asio::awaitable<void> run(http::request<http::string_body> upgrade) {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        auto [ec] = co_await ws_.async_accept(upgrade, use_tuple);
        if (ec) co_return;
        beast::flat_buffer buffer;
        if (!co_await prove_key(buffer)) co_return;
        client_ = ++owner_.last_client_;
        owner_.clients_.insert(shared_from_this());
        while (auto call = co_await read_call(buffer)) handle_call(std::move(*call));
        closed_ = true;
        owner_.clients_.erase(shared_from_this());
        owner_.seam_.client_left(client_);
    }

    // Main thread only.
    bool sending() const override { return writing_ && !closed_; }
    void drop() override {
        closed_ = true;
        beast::get_lowest_layer(ws_).close();
    }

    // Main thread only.
    void send(std::string message) override {
        if (closed_) return;
        // A page that stops reading is cut off rather than let the queue grow without bound: the closed socket
        // fails its calls still waiting, where a reply dropped on its own would leave one waiting for ever. A
        // message goes into an empty queue whatever its size.
        if (!queue_.empty() &&
            (queue_.size() >= max_queued_messages || queued_bytes_ + message.size() > max_queued_bytes)) {
            drop();  // what is queued goes with the connection, once a write in progress has ended
            return;
        }
        queued_bytes_ += message.size();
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
        ws_.read_message_max(0);  // read_call() applies the limit, so that a call over it still gets its answer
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

    static asio::awaitable<void> write_loop(std::shared_ptr<seam_connection> self) {
        while (!self->queue_.empty() && !self->closed_) {
            self->ws_.text(true);
            auto [ec, n] = co_await self->ws_.async_write(asio::buffer(self->queue_.front()), use_tuple);
            self->queued_bytes_ -= self->queue_.front().size();
            self->queue_.pop_front();
            if (ec) {
                self->closed_ = true;
                break;
            }
        }
        self->writing_ = false;
    }

    // The next message that is a call of our page, read a piece at a time: one over max_call_bytes is read to its
    // end but only its start is kept, and it becomes a refusal. Nothing once the socket has closed.
    asio::awaitable<std::optional<seam_call>> read_call(beast::flat_buffer& buffer) {
        for (;;) {
            std::optional<std::string> start;  // set once the message is known to be too large
            do {
                auto [ec, n] = co_await ws_.async_read_some(buffer, read_piece_bytes, use_tuple);
                if (ec) co_return std::nullopt;
                if (!start && buffer.size() > max_call_bytes)
                    start.emplace(static_cast<const char*>(buffer.data().data()),
                                  std::min(buffer.size(), call_start_bytes));
                if (start) buffer.consume(buffer.size());
            } while (!ws_.is_message_done());
            std::optional<seam_call> call =
                start ? too_large_call(*start)
                      : read_seam_call({static_cast<const char*>(buffer.data().data()), buffer.size()});
            buffer.consume(buffer.size());
            if (buffer.capacity() > kept_read_buffer_bytes) buffer.shrink_to_fit();
            if (call) co_return call;  // anything else is not a call of our client: dropped
        }
    }

    void handle_call(seam_call call) {
        std::weak_ptr<seam_connection> weak = shared_from_this();
        auto& io = owner_.io_;
        invoke_request request;
        request.name = std::move(call.name);
        request.args = std::move(call.args);
        request.window_label = "main";
        request.origin = origin_;
        request.client = client_;
        request.reply = reply_channel(call.id, [weak, &io](std::string text) {
            asio::post(io, [weak, text = std::move(text)]() mutable {
                if (auto self = weak.lock()) self->send(std::move(text));
            });
        });
        if (call.refusal) return request.reply(fail(*call.refusal));
        owner_.seam_.invoke(std::move(request));
    }

    serve_transport& owner_;
    websocket::stream<beast::tcp_stream, false> ws_;  // no per-message compression: never offered
    const std::string origin_;
    std::uint64_t client_ = 0;       // set once the key is proven
    std::deque<std::string> queue_;  // the front one is being written while writing_
    std::size_t queued_bytes_ = 0;   // of queue_
    bool writing_ = false;
    bool closed_ = false;
};

asio::awaitable<void> serve_seam(serve_transport& owner, beast::tcp_stream stream,
                                 http::request<http::string_body> upgrade, std::string origin) {
    auto connection = std::make_shared<seam_connection>(owner, std::move(stream), std::move(origin));
    co_await connection->run(std::move(upgrade));
}

}  // namespace zelmo::shell
