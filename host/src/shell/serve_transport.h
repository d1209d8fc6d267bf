#pragma once
// Serve mode: the page and the seam over a loopback HTTP + WebSocket server bound to 127.0.0.1.
//
// The command/event endpoint ("/__zelmo/seam", a WebSocket) accepts only our own page: a Host header naming our
// own loopback address and port and an Origin that is our own origin (else 403), then the per-launch secret as the
// socket's first message (else the socket is closed with stale_key_close_code before any call runs). The start
// address hands the secret to the page in its fragment ("http://127.0.0.1:<port>/#key=<secret>"), which never
// reaches a server; the page keeps it in its own origin's session storage. Static files need no secret. No cookie
// is set: cookies ignore the port, so one would go to every server on 127.0.0.1.
//
// World: everything here runs on the main io_context's single thread; emit() and the reply channels may be
// called from any thread and post themselves there.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/events.h"
#include "base/result.h"
#include "shell/embedded_files.h"
#include "shell/large_file_sends.h"
#include "shell/seam.h"

namespace zelmo::shell {

namespace asio = boost::asio;

class seam_client;

class serve_transport final : public event_sink {
public:
    static constexpr std::size_t body_limit = 64 * 1024;
    static constexpr std::string_view seam_path = "/__zelmo/seam";
    static constexpr std::uint16_t stale_key_close_code = 4403;  // the first message did not carry our launch key

    serve_transport(asio::io_context& main_io, const embedded_files& files, const seam& seam, std::string secret);
    ~serve_transport() override;

    // Binds 127.0.0.1:port (0 lets the system choose) and starts accepting. Fails with a readable text.
    status listen(std::uint16_t port);
    std::uint16_t port() const { return port_; }
    std::string start_url() const;

    void emit(std::string_view event, nlohmann::ordered_json payload) override;

    // Ends the main io_context's loop once what was emitted or replied before this call has been written to the
    // pages (at most a short while for a page that does not read): a command that ends the program, an installed
    // update, still shows its last events. No new connection is taken meanwhile. Callable from any thread.
    void stop_after_flush();

    // Exposed for the transport's sessions.
    bool host_allowed(std::string_view host) const;
    bool origin_allowed(std::string_view origin) const;
    bool secret_matches(std::string_view candidate) const;
    const large_file_sends& large_files() const { return large_files_; }

private:
    asio::awaitable<void> accept_loop();
    asio::awaitable<void> serve_connection(asio::ip::tcp::socket socket);
    asio::awaitable<void> drain_then_stop();

    asio::io_context& io_;
    const embedded_files& files_;
    const seam& seam_;
    const std::string secret_;
    std::uint16_t port_ = 0;
    std::unique_ptr<asio::ip::tcp::acceptor> acceptor_;
    std::set<std::shared_ptr<seam_client>> clients_;  // main thread only
    std::uint64_t last_client_ = 0;                   // the last seam client's number; main thread only
    large_file_sends large_files_;                    // main thread only

    friend class seam_connection;
};

// Lifts the soft limit of open descriptors to the hard limit (every page connection holds one).
void raise_descriptor_limit();

// 64 hex digits from the system's random source.
std::string make_launch_secret();

}  // namespace zelmo::shell
