#pragma once
// One VNC viewing session: admits exactly one WebSocket connection that presents the session's token on a
// loopback listener, connects to the HMI's VNC server and relays bytes both ways until either side ends, a
// write misses its deadline, or the task is cancelled. A failure is reported once as "vnc-bridge-error"
// {id, message}; a quiet end or a cancellation reports nothing.
//
// World: the task runs on the serial executor it is given (a strand, or an io_context that one thread runs)
// and shares nothing with other tasks; its handle may be used from any thread.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/events.h"

namespace zelmo::vnc {

inline constexpr std::string_view bridge_error_event = "vnc-bridge-error";

// Every HMI read takes at most this many bytes and becomes exactly one binary message to the viewer (never
// merged with the next read, never split).
inline constexpr std::size_t relay_buffer_bytes = 64 * 1024;
// Largest message the viewer may send (Beast's own default, set explicitly so the value is known).
inline constexpr std::size_t read_message_max = 16 * 1024 * 1024;
// Largest handshake request head.
inline constexpr std::size_t handshake_header_limit = 8 * 1024;

struct bridge_limits {
    std::chrono::steady_clock::duration accept_deadline = std::chrono::seconds(15);    // from the task's start
    std::chrono::steady_clock::duration handshake_deadline = std::chrono::seconds(5);  // from the accept
    std::chrono::steady_clock::duration connect_deadline = std::chrono::seconds(7);    // from the handshake
    std::chrono::steady_clock::duration write_deadline = std::chrono::seconds(10);     // each write, either side
    // After the HMI closes, how long the close message to the viewer and its reply may take.
    std::chrono::steady_clock::duration close_reply_wait = std::chrono::seconds(2);
};

struct bridge_start {
    boost::asio::ip::tcp::acceptor listener;  // bound to 127.0.0.1 and listening
    std::string token;                        // the URL path's 36 characters
    boost::asio::ip::tcp::endpoint target;    // the HMI's VNC server
    event_sink& events;                       // must outlive the runtime's workers
    std::string id;                           // the session id, for the error event
};

namespace detail {
struct task_control;
}

// Handle of a running bridge task. Dropping it neither waits for nor cancels the task.
class bridge_task {
public:
    bridge_task() = default;
    bool finished() const;
    // Stops the task at its next wait point: its listener and sockets close and no event is sent.
    void cancel() const;

private:
    explicit bridge_task(std::weak_ptr<detail::task_control> control) : control_(std::move(control)) {}
    std::weak_ptr<detail::task_control> control_;
    friend bridge_task start_bridge_task(boost::asio::any_io_executor, bridge_start, bridge_limits);
};

// Starts the task at once on `executor`, which must run its handlers one at a time; the listener now belongs to
// it.
bridge_task start_bridge_task(boost::asio::any_io_executor executor, bridge_start start, bridge_limits limits = {});

}  // namespace zelmo::vnc
