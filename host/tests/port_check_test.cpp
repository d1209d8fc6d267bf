#include <gtest/gtest.h>

#include "network/network_commands.h"
#include "support/probe_context.h"
#include "support/tcp_listeners.h"
#include "support/test_time.h"

namespace zelmo::network {
namespace {

class PortCheck : public ::testing::Test {
protected:
    result<json> check(const std::string& ip, std::uint16_t port) {
        return probe.run(check_network_port(probe.ctx, ip, port));
    }
    test::probe_context probe;
};

TEST_F(PortCheck, RefusesBadAddressesAndPortZeroBeforeAnyConnect) {
    const std::string invalid = "Oppgi en gyldig IPv4-adresse.";
    const std::string range = "Bruk en privat IPv4-adresse og en port fra 1 til 65535.";
    struct row {
        std::string ip;
        std::uint16_t port;
        std::string text;
    };
    // Each of these would reach a real host if it got past the checks; none may.
    for (const auto& [ip, port, text] : std::vector<row>{
             {"192.168.250.010", 80, invalid},
             {"192.168.250", 80, invalid},
             {"192.168.250.10.1", 80, invalid},
             {"::1", 80, invalid},
             {"localhost", 80, invalid},
             {"", 80, invalid},
             {"8.8.8.8", 80, range},
             {"172.15.0.1", 80, range},
             {"172.32.0.1", 80, range},
             {"192.169.0.1", 80, range},
             {"8.8.8.8", 0, range},
             {"192.168.250.10", 0, range},
             {"127.0.0.1", 0, range},
         }) {
        auto reply = check(ip, port);
        ASSERT_FALSE(reply.ok()) << ip;
        EXPECT_EQ(reply.error_message(), text) << ip << ":" << port;
    }
}

TEST_F(PortCheck, OpenClosedAndTimeoutOnLoopback) {
    test::open_listener open;
    auto reply = check(" \t127.0.0.1 ", open.port());
    ASSERT_TRUE(reply.ok()) << reply.error_message();
    EXPECT_EQ((*reply)["ip"], "127.0.0.1");
    EXPECT_EQ((*reply)["port"], open.port());
    EXPECT_EQ((*reply)["status"], "open");
    EXPECT_LT((*reply)["durationMs"].get<std::uint64_t>(), 1000u);

    auto closed = check("127.0.0.1", test::unused_port());
    ASSERT_TRUE(closed.ok()) << closed.error_message();
    EXPECT_EQ((*closed)["status"], "closed");

    test::silent_listener silent;
    auto timeout = check("127.0.0.1", silent.port());
    ASSERT_TRUE(timeout.ok()) << timeout.error_message();
    EXPECT_EQ((*timeout)["status"], "timeout");
    auto waited = (*timeout)["durationMs"].get<std::uint64_t>();
    EXPECT_GE(waited, 2990u);
    EXPECT_LT(waited, 3000u + test::scaled(std::chrono::milliseconds(500)).count());

    // The open check connected and closed without sending a byte.
    EXPECT_EQ(open.accepted(), 1);
    EXPECT_EQ(open.bytes_received(), 0);
}

}  // namespace
}  // namespace zelmo::network
