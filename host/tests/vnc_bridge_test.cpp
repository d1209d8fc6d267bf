// The bridge task against a scripted HMI and a raw WebSocket viewer on 127.0.0.1.
#include "vnc/bridge_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <cerrno>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/runtime.h"
#include "support/loopback_client.h"
#include "support/test_time.h"
#include "support/vnc_peers.h"
#include "vnc/bridge_token.h"

namespace zelmo::vnc {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using test::ws_viewer;

class VncBridge : public ::testing::Test {
protected:
    // Starts a bridge to `target` (the scripted HMI by default) and returns its listener's port.
    std::uint16_t start(bridge_limits limits = {}, std::optional<tcp::endpoint> target = {}) {
        tcp::acceptor listener(rt_.executor(), tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        auto port = listener.local_endpoint().port();
        task_ = start_bridge_task(
            asio::make_strand(rt_.executor()),
            bridge_start{std::move(listener), token_, target.value_or(hmi_.endpoint()), events_, id_}, limits);
        return port;
    }
    static bridge_limits quick_limits() {
        bridge_limits limits;
        limits.write_deadline = 1s;
        return limits;
    }
    std::string path() const { return "/" + token_; }

    // Opens the viewer and takes the HMI side of the relay.
    struct relay {
        std::unique_ptr<ws_viewer> viewer;
        std::unique_ptr<test::timed_socket> hmi;
    };
    relay connect(std::uint16_t port, int hmi_receive_buffer = 0) {
        relay r;
        r.viewer = std::make_unique<ws_viewer>(port, path());
        EXPECT_TRUE(r.viewer->upgraded());
        r.hmi = hmi_.accept(5s, hmi_receive_buffer);
        EXPECT_NE(r.hmi, nullptr);
        return r;
    }

    // The session's single event, once the task has finished.
    std::optional<std::string> outcome(std::chrono::milliseconds limit = 30s) {
        test::poll_until([&] { return task_.finished(); }, limit, 5ms);
        EXPECT_TRUE(task_.finished());
        auto events = events_.events();
        EXPECT_LE(events.size(), 1u);
        if (events.empty()) return std::nullopt;
        EXPECT_EQ(events[0].name, "vnc-bridge-error");
        EXPECT_EQ(events[0].payload["id"], id_);
        EXPECT_EQ(events[0].payload.size(), 2u);
        return events[0].payload["message"].get<std::string>();
    }

    test::recording_sink events_;
    test::scripted_hmi hmi_;
    runtime rt_{2, 1};
    std::string id_ = *make_uuid_v4();
    std::string token_ = *make_uuid_v4();
    bridge_task task_;
};

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), ::toupper);
    return s;
}

TEST_F(VncBridge, HandshakeAdmitsOnlyTheTokenPathAndNamesBinaryWhenOffered) {
    struct handshake_case {
        std::string name;
        std::string target;
        std::map<std::string, std::string> headers;
        bool admitted;
        std::optional<std::string> subprotocol;
    };
    std::vector<handshake_case> cases{
        {"token", path(), {}, true, std::nullopt},
        {"binary offered among others", path(), {{"Sec-WebSocket-Protocol", "base64, binary"}}, true, "binary"},
        {"blanks and tabs around items", path(), {{"Sec-WebSocket-Protocol", "base64 ,\tbinary\t"}}, true, "binary"},
        {"only base64 offered", path(), {{"Sec-WebSocket-Protocol", "base64"}}, true, std::nullopt},
        {"upper-case Binary", path(), {{"Sec-WebSocket-Protocol", "Binary"}}, true, std::nullopt},
        {"session id instead of token", "/" + id_, {}, false, std::nullopt},
        {"empty query", path() + "?", {}, false, std::nullopt},
        {"query", path() + "?a=1", {}, false, std::nullopt},
        {"trailing slash", path() + "/", {}, false, std::nullopt},
        {"upper-case token", "/" + upper(token_), {}, false, std::nullopt},
        {"percent-encoded character",
         "/%" + std::to_string(token_[0] == '0' ? 30 : 0) + token_.substr(1),
         {},
         false,
         std::nullopt},
        {"root", "/", {}, false, std::nullopt},
        {"token without slash", "/x" + token_, {}, false, std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        auto port = start();
        ws_viewer viewer(port, c.target, c.headers);
        ASSERT_TRUE(viewer.connected());
        if (c.admitted) {
            EXPECT_TRUE(viewer.upgraded());
            EXPECT_EQ(viewer.header("Sec-WebSocket-Protocol"), c.subprotocol);
            EXPECT_NE(hmi_.accept(), nullptr) << "the bridge connects to the HMI after the handshake";
            task_.cancel();
        } else {
            EXPECT_FALSE(viewer.upgraded());
            EXPECT_EQ(viewer.response().result_int(), 403);
            EXPECT_EQ(viewer.response().body(), "Ugyldig VNC-økt");
            EXPECT_EQ(viewer.response().body().size(), 16u);
            std::vector<std::string> names;
            for (auto& field : viewer.response()) names.emplace_back(field.name_string());
            EXPECT_EQ(names, std::vector<std::string>{"Content-Length"}) << "no header of the bridge's own";
            auto message = outcome();
            EXPECT_EQ(message, "HTTP error: 403 Forbidden");
        }
        EXPECT_TRUE(test::port_refuses(port)) << "one connection per session";
    }
}

TEST_F(VncBridge, ARequestThatIsNoUpgradeEndsTheSessionWithTheServersDescription) {
    auto port = start();
    auto reply = test::http_get(port, path());
    EXPECT_EQ(reply.status, 400);
    auto message = outcome();
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->empty());
}

TEST_F(VncBridge, DeadlinesBeforeTheRelayNameTheirStep) {
    {
        SCOPED_TRACE("nobody connects");
        bridge_limits limits;
        limits.accept_deadline = 200ms;
        auto port = start(limits);
        EXPECT_EQ(outcome(), "VNC-økten ble ikke åpnet i tide.");
        EXPECT_TRUE(test::port_refuses(port));
    }
    {
        SCOPED_TRACE("a connection that never sends its request");
        events_.clear();
        bridge_limits limits;
        limits.handshake_deadline = 200ms;
        auto port = start(limits);
        asio::io_context io;
        tcp::socket silent(io);
        silent.connect({asio::ip::address_v4::loopback(), port});
        EXPECT_EQ(outcome(), "VNC-tilkoblingen tok for lang tid.");
    }
    {
        SCOPED_TRACE("an HMI that never answers the connect");
        events_.clear();
        // A listener whose accept queue is full drops further connection attempts unanswered.
        asio::io_context io;
        tcp::acceptor full(io);
        full.open(tcp::v4());
        full.bind({asio::ip::address_v4::loopback(), 0});
        full.listen(0);
        std::vector<std::unique_ptr<tcp::socket>> fillers;
        for (int i = 0; i < 4; ++i) {
            auto s = std::make_unique<tcp::socket>(io);
            s->async_connect(full.local_endpoint(), [](boost::system::error_code) {});  // io never runs
            fillers.push_back(std::move(s));
        }
        std::this_thread::sleep_for(50ms);
        bridge_limits limits;
        limits.connect_deadline = 300ms;
        auto port = start(limits, full.local_endpoint());
        ws_viewer viewer(port, path());
        ASSERT_TRUE(viewer.upgraded());
        EXPECT_EQ(outcome(), "Ingen svar fra 127.0.0.1:" + std::to_string(full.local_endpoint().port()) +
                                 ". Kontroller nettverk/VPN og VNC-porten.");
    }
}

TEST_F(VncBridge, AnHmiThatRefusesIsNamedWithTheSystemsReason) {
    tcp::endpoint closed;
    {
        asio::io_context io;
        tcp::acceptor probe(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        closed = probe.local_endpoint();
    }
    auto port = start(quick_limits(), closed);
    ws_viewer viewer(port, path());
    ASSERT_TRUE(viewer.upgraded());
    EXPECT_EQ(outcome(), "Kunne ikke koble til 127.0.0.1:" + std::to_string(closed.port()) + ": Connection refused");
    EXPECT_TRUE(viewer.read().error) << "the viewer's connection closes";
}

TEST_F(VncBridge, RelaysBinaryBothWaysOneMessagePerReadAndDropsText) {
    auto r = connect(start());
    ASSERT_TRUE(r.hmi);
    ASSERT_TRUE(r.viewer->send("hello"));
    ASSERT_TRUE(r.viewer->send("ignored text", false));
    ASSERT_TRUE(r.viewer->send(""));
    ASSERT_TRUE(r.viewer->ping("are you there"));
    std::string big(300 * 1024, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(r.viewer->send(big));
    EXPECT_EQ(r.hmi->read_exactly(5 + big.size()), "hello" + big) << "text and empty messages write nothing";

    ASSERT_TRUE(r.hmi->write("RFB 003.008\n"));
    auto first = r.viewer->read();
    EXPECT_TRUE(first.binary);
    EXPECT_EQ(first.data, "RFB 003.008\n");

    // A large burst arrives in order, each message at most one HMI read.
    ASSERT_TRUE(r.hmi->write(big));
    std::string received;
    while (received.size() < big.size()) {
        auto m = r.viewer->read();
        ASSERT_TRUE(m.data);
        EXPECT_TRUE(m.binary);
        EXPECT_LE(m.data->size(), relay_buffer_bytes);
        received += *m.data;
    }
    EXPECT_EQ(received, big);
    task_.cancel();
    EXPECT_EQ(outcome(), std::nullopt);
}

// Writes all of `bytes` to a duplicate of `socket` from a thread of its own, so that the test can read meanwhile.
std::thread write_in_background(tcp::socket& socket, std::string bytes) {
    const int fd = ::dup(socket.native_handle());
    return std::thread([fd, bytes = std::move(bytes)] {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, 20'000) <= 0) break;
            const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR) break;
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
}

// Issue 50: the relay read the HMI in reads of up to 256 KiB, and did so while it was still writing to the HMI, so a
// 128,000-byte burst reached the viewer as one message. The relay does one thing at a time, and each HMI read of at
// most 65,536 bytes is one message.
TEST_F(VncBridge, WhileTheRelayWritesToTheHmiItReadsNeitherSideAndABurstArrivesInReadsOf64KiB) {
    auto r = connect(start());
    ASSERT_TRUE(r.hmi);
    // More than the bridge's socket and the HMI's socket take while the HMI does not read: the write waits.
    std::string message(12 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>(i % 251);
    ASSERT_TRUE(r.viewer->send(message, true, 20s));
    pollfd hmi_socket{r.hmi->socket().native_handle(), POLLIN, 0};
    ASSERT_EQ(::poll(&hmi_socket, 1, 20'000), 1) << "the write to the HMI has begun";

    std::string burst(128'000, '\0');
    for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<char>(i * 13 + i / 256);
    auto writer = write_in_background(r.hmi->socket(), burst);
    pollfd viewer_socket{boost::beast::get_lowest_layer(r.viewer->ws()).socket().native_handle(), POLLIN, 0};
    EXPECT_EQ(::poll(&viewer_socket, 1, 500), 0) << "the HMI's bytes must wait until the write to the HMI is done";

    auto written = r.hmi->read_exactly(message.size(), 20s);
    ASSERT_TRUE(written);
    EXPECT_TRUE(*written == message) << "the viewer's message reaches the HMI whole";
    std::string received;
    while (received.size() < burst.size()) {
        auto m = r.viewer->read(10s);
        ASSERT_TRUE(m.data) << m.error.message();
        EXPECT_TRUE(m.binary);
        EXPECT_LE(m.data->size(), 65'536u);
        received += *m.data;
    }
    writer.join();
    EXPECT_TRUE(received == burst) << "the burst arrives whole and in order";
    task_.cancel();
    EXPECT_EQ(outcome(), std::nullopt);
}

TEST_F(VncBridge, EitherSideClosingEndsQuietly) {
    {
        SCOPED_TRACE("the HMI closes");
        auto r = connect(start());
        ASSERT_TRUE(r.hmi);
        r.hmi->close();
        auto m = r.viewer->read();
        EXPECT_EQ(m.error, boost::beast::websocket::error::closed) << "a close message reaches the viewer";
        EXPECT_EQ(r.viewer->ws().reason().code, boost::beast::websocket::close_code::none);
        EXPECT_EQ(outcome(), std::nullopt);
    }
    {
        SCOPED_TRACE("the viewer closes");
        auto r = connect(start());
        ASSERT_TRUE(r.hmi);
        r.viewer->close();
        EXPECT_TRUE(r.hmi->peer_closed());
        EXPECT_EQ(outcome(), std::nullopt);
    }
    {
        SCOPED_TRACE("the viewer drops its connection without a close message");
        auto r = connect(start());
        ASSERT_TRUE(r.hmi);
        boost::beast::get_lowest_layer(r.viewer->ws()).socket().shutdown(tcp::socket::shutdown_both);
        EXPECT_TRUE(r.hmi->peer_closed());
        EXPECT_EQ(outcome(), std::nullopt);
    }
}

// A viewer's close message ends its stream while the HMI still has bytes for it: the relay may turn to those bytes
// before it takes the close, and their send then finds the stream closed. That is still the viewer leaving.
TEST_F(VncBridge, AViewerThatClosesWhileTheHmiKeepsSendingEndsQuietly) {
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        events_.clear();
        auto r = connect(start());
        ASSERT_TRUE(r.hmi);
        auto writer = write_in_background(r.hmi->socket(), std::string(8 * 1024 * 1024, 'u'));
        ASSERT_TRUE(r.viewer->read(10s).data) << "the HMI's bytes reach the viewer";
        r.viewer->close();
        EXPECT_EQ(outcome(), std::nullopt);
        r.hmi->close();
        writer.join();
    }
}

TEST_F(VncBridge, AViewerThatStopsReadingHitsTheSendDeadline) {
    auto r = connect(start(quick_limits()));
    ASSERT_TRUE(r.hmi);
    boost::beast::get_lowest_layer(r.viewer->ws()).socket().set_option(asio::socket_base::receive_buffer_size(4096));
    std::string chunk(64 * 1024, 'x');
    auto began = std::chrono::steady_clock::now();
    while (!task_.finished() && std::chrono::steady_clock::now() - began < 30s) r.hmi->write(chunk, 100ms);
    EXPECT_EQ(outcome(), "VNC-visningen sluttet å ta imot data.");
}

TEST_F(VncBridge, AnHmiThatStopsReadingHitsTheWriteDeadline) {
    auto r = connect(start(quick_limits()), 4096);
    ASSERT_TRUE(r.hmi);
    std::string chunk(64 * 1024, 'y');
    auto began = std::chrono::steady_clock::now();
    while (!task_.finished() && std::chrono::steady_clock::now() - began < 30s) r.viewer->send(chunk, true, 100ms);
    EXPECT_EQ(outcome(), "HMI-en sluttet å ta imot data.");
}

TEST_F(VncBridge, CancellingStopsEveryStateWithoutAnEvent) {
    {
        SCOPED_TRACE("waiting for the viewer");
        auto port = start();
        task_.cancel();
        EXPECT_EQ(outcome(), std::nullopt);
        EXPECT_TRUE(test::port_refuses(port));
    }
    {
        SCOPED_TRACE("relaying");
        auto r = connect(start());
        ASSERT_TRUE(r.hmi);
        ASSERT_TRUE(r.hmi->write("data"));
        task_.cancel();
        EXPECT_TRUE(r.hmi->peer_closed());
        EXPECT_EQ(outcome(), std::nullopt);
    }
}

TEST_F(VncBridge, MalformedFramesEndTheSessionWithTheServersDescription) {
    struct frame_case {
        std::string name;
        std::string bytes;
    };
    std::vector<frame_case> cases{
        {"unmasked frame from the client", std::string("\x82\x03"
                                                       "abc",
                                                       5)},
        {"reserved opcode", std::string("\x83\x80\0\0\0\0", 6)},
        {"reserved bits set", std::string("\xf2\x80\0\0\0\0", 6)},
        {"fragmented ping", std::string("\x09\x80\0\0\0\0", 6)},
        {"message larger than allowed", std::string("\x82\xff\x7f\xff\xff\xff\xff\xff\xff\xff\0\0\0\0", 14)},
        {"continuation without a start", std::string("\x80\x80\0\0\0\0", 6)},
        {"close with a one-byte payload", std::string("\x88\x81\0\0\0\0\x01", 7)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        auto r = connect(start());
        ASSERT_TRUE(r.hmi);
        ASSERT_TRUE(r.viewer->write_raw(c.bytes));
        // The server fails the connection with a close message and waits for the viewer to hang up.
        EXPECT_TRUE(r.viewer->read().error);
        r.viewer.reset();
        auto message = outcome();
        ASSERT_TRUE(message);
        EXPECT_FALSE(message->empty());
        EXPECT_TRUE(r.hmi->peer_closed());
    }
}

TEST_F(VncBridge, AFloodOfConnectionsAtTheAcceptPortAdmitsAtMostOne) {
    bridge_limits limits;
    limits.handshake_deadline = 300ms;
    auto port = start(limits);
    asio::io_context io;
    std::vector<std::unique_ptr<tcp::socket>> flood;
    for (int i = 0; i < 300; ++i) {
        auto s = std::make_unique<tcp::socket>(io);
        boost::system::error_code ignored;
        s->connect({asio::ip::address_v4::loopback(), port}, ignored);
        s->write_some(asio::buffer("GET / HTTP/1.1\r\n"), ignored);
        flood.push_back(std::move(s));
    }
    EXPECT_EQ(outcome(), "VNC-tilkoblingen tok for lang tid.");
    EXPECT_TRUE(test::port_refuses(port));
}

TEST_F(VncBridge, StoppingTheRuntimeWithLiveSessionsLeavesNothingBehind) {
    auto r = connect(start());
    ASSERT_TRUE(r.hmi);
    ASSERT_TRUE(r.viewer->send("x"));
    rt_.stop();  // the fixture then destroys the runtime under the live session
}

}  // namespace
}  // namespace zelmo::vnc
