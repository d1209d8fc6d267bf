#include "vnc/bridge_task.h"

#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <tuple>
#include <variant>
#include <vector>

#include "vnc/bridge_handshake.h"
#include "vnc/vnc_target.h"

namespace zelmo::vnc {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using clock_type = std::chrono::steady_clock;
using namespace asio::experimental::awaitable_operators;

namespace detail {
// Shared by a task and its handle. The task owns it; the handle only observes it.
struct task_control {
    explicit task_control(const asio::any_io_executor& executor)
        : executor(executor), stop(executor, clock_type::time_point::max()) {}
    asio::any_io_executor executor;  // serial: runs the task's handlers one at a time
    asio::steady_timer stop;         // executor only; made due to stop the task (also before its wait begins)
    std::atomic<bool> finished{false};
};
}  // namespace detail

namespace {

constexpr auto tuple_awaitable = asio::as_tuple(asio::use_awaitable);
using viewer_stream = websocket::stream<tcp::socket, false>;  // no per-message compression: never offered

// How a step or the whole session ended: a failure text, or nullopt for a quiet end.
using ending = std::optional<std::string>;

constexpr std::string_view not_opened_in_time = "VNC-økten ble ikke åpnet i tide.";
constexpr std::string_view handshake_too_slow = "VNC-tilkoblingen tok for lang tid.";
constexpr std::string_view hmi_stopped_reading = "HMI-en sluttet å ta imot data.";
constexpr std::string_view viewer_stopped_reading = "VNC-visningen sluttet å ta imot data.";
constexpr std::string_view handshake_refused = "HTTP error: 403 Forbidden";

asio::awaitable<void> sleep_for(clock_type::duration duration) {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    co_await timer.async_wait(tuple_awaitable);
}

// Completes when the handle asks the task to stop, also when it asked before this wait began.
asio::awaitable<void> until_stopped(detail::task_control& control) {
    co_await control.stop.async_wait(tuple_awaitable);
}

// Watches the relay's writes: completes with the pending write's failure text once it has been pending for
// `limit`. Costs each write only a clock reading, and an idle relay one timer wake-up per `limit`. A write that
// starts while the watch sleeps has a deadline no earlier than the wake-up, so every deadline is met exactly.
class write_watch {
public:
    void begin(std::string_view too_slow) {
        started_ = clock_type::now();
        too_slow_ = too_slow;
    }
    void end() { started_.reset(); }

    asio::awaitable<std::string> expired(clock_type::duration limit) {
        asio::steady_timer timer(co_await asio::this_coro::executor);
        for (;;) {
            auto now = clock_type::now();
            if (started_ && now - *started_ >= limit) co_return std::string(too_slow_);
            timer.expires_at(started_ ? *started_ + limit : now + limit);
            auto [ec] = co_await timer.async_wait(tuple_awaitable);
            if (ec) co_return std::string();  // cancelled: the relay beside it has ended
        }
    }

private:
    std::optional<clock_type::time_point> started_;  // when the pending write began
    std::string_view too_slow_;
};

// Reads the viewer's upgrade request and answers it: 403 for a wrong path or a query, Beast's own refusal for
// a request that is no valid upgrade, else the 101 with "binary" when offered.
asio::awaitable<ending> accept_viewer(viewer_stream& ws, std::string_view token) {
    beast::flat_buffer buffer;
    http::request_parser<http::empty_body> parser;
    parser.header_limit(handshake_header_limit);
    auto [read_ec, read_bytes] = co_await http::async_read(ws.next_layer(), buffer, parser, tuple_awaitable);
    if (read_ec) co_return read_ec.message();
    auto request = parser.release();
    if (websocket::is_upgrade(request)) {
        auto decision = check_bridge_handshake(request, token);
        if (!decision.accepted) {
            http::response<http::string_body> refusal{http::status::forbidden, request.version()};
            refusal.body() = refused_handshake_body;
            refusal.prepare_payload();
            co_await http::async_write(ws.next_layer(), refusal, tuple_awaitable);
            co_return std::string(handshake_refused);
        }
        if (decision.offer_binary)
            ws.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
                response.set(http::field::sec_websocket_protocol, binary_subprotocol);
            }));
    }
    auto [accept_ec] = co_await ws.async_accept(request, tuple_awaitable);
    if (accept_ec) co_return accept_ec.message();
    co_return std::nullopt;
}

// A close message, the end of the stream, or a read that Beast aborts because the bridge itself is closing.
bool viewer_ended_quietly(const boost::system::error_code& ec) {
    return ec == websocket::error::closed || ec == asio::error::eof || ec == asio::error::operation_aborted;
}

// What each side has ready for the relay. Shared with the completions of the waits the relay starts, which touch
// nothing else: a completion that arrives after the session ended finds only this.
struct ready_sides {
    explicit ready_sides(const asio::any_io_executor& executor) : wake(executor, clock_type::time_point::max()) {}
    asio::steady_timer wake;                                // its wait ends when a side becomes ready
    beast::flat_buffer message;                             // the viewer's next message
    std::optional<boost::system::error_code> viewer_read;   // the viewer's read has ended, so
    std::optional<boost::system::error_code> hmi_readable;  // the HMI has bytes, its end or an error to read
};

// The relay, cycle after cycle: each cycle waits until the viewer's next message or the HMI's bytes are there,
// serves one of them (chosen at random when both are), and handles it completely before the next cycle starts.
// So while it writes to one side it reads from neither: a stalled side holds up both directions until its write
// deadline ends the session. Pings from the viewer are answered by Beast while it reads a message.
asio::awaitable<ending> relay_cycles(viewer_stream& ws, tcp::socket& hmi, write_watch& watch) {
    // The completions run on the relay's own executor, never beside it (the sockets may have been made on another).
    const auto executor = co_await asio::this_coro::executor;
    auto sides = std::make_shared<ready_sides>(executor);
    std::vector<unsigned char> buffer(relay_buffer_bytes);
    std::minstd_rand random(std::random_device{}());
    std::bernoulli_distribution coin;
    bool viewer_reading = false;
    bool hmi_waiting = false;
    // A write to the viewer found its stream already ended by the viewer's read (a close message, or a failure the
    // read took first): the HMI is left alone and the read's own ending, due at once, tells how the session ends.
    bool viewer_ending = false;
    std::optional<std::pair<boost::system::error_code, std::size_t>> hmi_read;  // a read already made
    for (;;) {
        if (!viewer_reading) {
            viewer_reading = true;
            ws.async_read(sides->message,
                          asio::bind_executor(executor, [sides](boost::system::error_code ec, std::size_t) {
                              sides->viewer_read = ec;
                              sides->wake.cancel();
                          }));
        }
        if (!viewer_ending && !hmi_read && (sides->hmi_readable || !hmi_waiting)) {
            // Bytes that are already there are taken at once, without a wait.
            sides->hmi_readable.reset();
            hmi_waiting = false;
            boost::system::error_code read_ec;
            std::size_t n = hmi.read_some(asio::buffer(buffer), read_ec);
            if (read_ec != asio::error::would_block) {
                hmi_read.emplace(read_ec, n);
            } else {
                hmi_waiting = true;
                hmi.async_wait(tcp::socket::wait_read,
                               asio::bind_executor(executor, [sides](boost::system::error_code ec) {
                                   sides->hmi_readable = ec;
                                   sides->wake.cancel();
                               }));
            }
        }
        if (!sides->viewer_read && (!hmi_read || viewer_ending)) {
            auto [ec] = co_await sides->wake.async_wait(tuple_awaitable);
            // Only the relay's own stop cancels the wait without making a side ready.
            if (ec && !sides->viewer_read && !sides->hmi_readable) co_return std::nullopt;
            continue;
        }

        if (sides->viewer_read && (!hmi_read || viewer_ending || coin(random))) {
            auto read_ec = *sides->viewer_read;
            sides->viewer_read.reset();
            viewer_reading = false;
            if (viewer_ended_quietly(read_ec)) co_return std::nullopt;
            if (read_ec) co_return read_ec.message();
            if (ws.got_binary() && sides->message.size() > 0) {
                watch.begin(hmi_stopped_reading);
                auto [write_ec, written] = co_await asio::async_write(hmi, sides->message.data(), tuple_awaitable);
                watch.end();
                if (write_ec) co_return write_ec.message();
            }
            sides->message.consume(sides->message.size());
            continue;
        }

        auto [read_ec, n] = *hmi_read;
        hmi_read.reset();
        if (read_ec == asio::error::eof) {
            // A close message without code or reason; its outcome does not matter.
            co_await ws.async_close(websocket::close_reason{}, tuple_awaitable);
            co_return std::nullopt;
        }
        if (read_ec) co_return read_ec.message();
        watch.begin(viewer_stopped_reading);
        auto [write_ec, sent] = co_await ws.async_write(asio::buffer(buffer.data(), n), tuple_awaitable);
        watch.end();
        // Beast aborts a write on a stream its read has ended.
        if (write_ec == asio::error::operation_aborted) {
            viewer_ending = true;
            continue;
        }
        if (write_ec) co_return write_ec.message();
    }
}

asio::awaitable<ending> relay(viewer_stream& ws, tcp::socket& hmi, clock_type::duration write_deadline) {
    write_watch watch;
    auto outcome = co_await (relay_cycles(ws, hmi, watch) || watch.expired(write_deadline));
    if (outcome.index() == 1) co_return std::get<1>(std::move(outcome));
    co_return std::get<0>(std::move(outcome));
}

asio::awaitable<ending> run_session(bridge_start& start, const bridge_limits& limits) {
    auto executor = co_await asio::this_coro::executor;

    auto accepted = co_await (start.listener.async_accept(tuple_awaitable) || sleep_for(limits.accept_deadline));
    // One connection per session, whatever happens next: the port goes back to the system now.
    boost::system::error_code ignored;
    start.listener.close(ignored);
    if (accepted.index() == 1) co_return std::string(not_opened_in_time);
    auto [accept_ec, socket] = std::get<0>(std::move(accepted));
    if (accept_ec) co_return accept_ec.message();

    viewer_stream ws(std::move(socket));  // the loopback connection keeps the system's socket options
    auto handshake = co_await (accept_viewer(ws, start.token) || sleep_for(limits.handshake_deadline));
    if (handshake.index() == 1) co_return std::string(handshake_too_slow);
    if (auto& failure = std::get<0>(handshake)) co_return std::move(*failure);

    tcp::socket hmi(executor);
    auto connected = co_await (hmi.async_connect(start.target, tuple_awaitable) || sleep_for(limits.connect_deadline));
    if (connected.index() == 1)
        co_return "Ingen svar fra " + describe_target(start.target) + ". Kontroller nettverk/VPN og VNC-porten.";
    if (auto [connect_ec] = std::get<0>(connected); connect_ec)
        co_return "Kunne ikke koble til " + describe_target(start.target) + ": " + connect_ec.message();

    boost::system::error_code option_ec;
    hmi.set_option(tcp::no_delay(true), option_ec);
    if (option_ec) co_return option_ec.message();
    hmi.non_blocking(true, option_ec);
    if (option_ec) co_return option_ec.message();

    ws.binary(true);
    ws.auto_fragment(false);
    ws.read_message_max(read_message_max);
    // Bounds the closing handshake after the HMI closed; an established session has no other time limit but
    // its write deadlines.
    ws.set_option(websocket::stream_base::timeout{
        .handshake_timeout = limits.close_reply_wait,
        .idle_timeout = websocket::stream_base::none(),
        .keep_alive_pings = false,
    });
    co_return co_await relay(ws, hmi, limits.write_deadline);
}

asio::awaitable<void> run_bridge(std::shared_ptr<detail::task_control> control, bridge_start start,
                                 bridge_limits limits) {
    struct mark_finished {
        detail::task_control& control;
        ~mark_finished() { control.finished = true; }
    } finished_on_exit{*control};
    auto outcome = co_await (run_session(start, limits) || until_stopped(*control));
    if (outcome.index() == 1) co_return;  // stopped through the handle: quietly
    if (auto& failure = std::get<0>(outcome))
        start.events.emit(bridge_error_event,
                          nlohmann::ordered_json{{"id", start.id}, {"message", std::move(*failure)}});
}

}  // namespace

bool bridge_task::finished() const {
    auto control = control_.lock();
    return !control || control->finished;
}

void bridge_task::cancel() const {
    if (auto control = control_.lock())
        asio::post(control->executor, [control] { control->stop.expires_after(clock_type::duration::zero()); });
}

bridge_task start_bridge_task(asio::any_io_executor executor, bridge_start start, bridge_limits limits) {
    auto control = std::make_shared<detail::task_control>(executor);
    bridge_task handle(control);
    asio::co_spawn(executor, run_bridge(std::move(control), std::move(start), limits), asio::detached);
    return handle;
}

}  // namespace zelmo::vnc
