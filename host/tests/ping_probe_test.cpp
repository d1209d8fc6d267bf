#include "network/ping_probe.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zelmo::network {
namespace {

const char* linux_reply =
    "PING 192.168.250.10 (192.168.250.10) 56(84) bytes of data.\n"
    "64 bytes from 192.168.250.10: icmp_seq=1 ttl=64 time=%s ms\n\n"
    "--- 192.168.250.10 ping statistics ---\n"
    "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n"
    "rtt min/avg/max/mdev = 0.045/0.045/0.045/0.000 ms\n";

std::string linux_with_time(const char* time) {
    char buf[512];
    std::snprintf(buf, sizeof buf, linux_reply, time);
    return buf;
}

TEST(PingOutput, ReadsWindowsAndLinuxReplies) {
    struct row {
        int exit_code;
        std::string output;
        bool reachable;
        std::optional<std::uint64_t> ms;
    };
    const std::optional<std::uint64_t> none;
    for (const auto& [code, output, reachable, ms] : std::vector<row>{
             {0, linux_with_time("0.045"), true, 0},
             {0, linux_with_time("12.7"), true, 12},
             {0, linux_with_time("1500"), true, 1500},
             {1, "1 packets transmitted, 0 received, 100% packet loss, time 0ms\n", false, none},
             {1, "From 192.168.250.1 icmp_seq=1 Destination Host Unreachable\n", false, none},
             {0, "Reply from 192.168.250.10: bytes=32 time=12ms TTL=64\r\n", true, 12},
             {0, "Reply from 192.168.250.10: bytes=32 time<1ms TTL=64\r\n", true, 0},
             {0, "Svar fra 192.168.250.10: byte=32 tid=3ms TTL=64\r\n", true, 3},
             {0, "Reply from 192.168.250.10: bytes=32 time=12 ms TTL=64\r\n", true, none},
             {0, "Reply from 192.168.250.10: bytes=32 time=007ms TTL=64\r\n", true, 7},
             {0, "REPLY FROM 192.168.250.10: BYTES=32 TIME=5MS TTL=64\r\n", true, 5},
             {0, "Reply: time=99999999999999999999ms TTL=64\r\n", true, none},
             {0,
              "Reply from 192.168.250.10: bytes=32 time=\xff"
              "4ms TTL=64\r\n",
              true, 4},
             {0, "Request timed out.\r\n", false, none},
             {1, "Reply from 192.168.250.10: bytes=32 time=1ms TTL=64\r\n", false, none},
             {2, "", false, none},
         }) {
        auto got = read_ping_output(code, output);
        EXPECT_EQ(got.reachable, reachable) << output;
        EXPECT_EQ(got.response_ms, ms) << output;
    }
}

TEST(PingOutput, TrailingDigits) {
    EXPECT_EQ(trailing_digits("time=123"), "123");
    EXPECT_EQ(trailing_digits("12a"), "");
    EXPECT_EQ(trailing_digits(""), "");
    EXPECT_EQ(trailing_digits("4567"), "4567");
}

TEST(PingProbe, ArgumentsGiveOneIpv4EchoWithTheTimeoutInSeconds) {
    EXPECT_EQ(ping_arguments("192.168.250.10", 50),
              (std::vector<std::string>{"-4", "-n", "-c", "1", "-W", "0.050", "192.168.250.10"}));
    EXPECT_EQ(ping_arguments("192.168.251.3", 5000)[5], "5.000");
    EXPECT_EQ(ping_arguments("192.168.251.3", 1234)[5], "1.234");
}

std::uint64_t now_ms() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

TEST(PingProbe, MissingToolGivesTheSystemsTextAndTheAttemptTime) {
    const auto before = now_ms();
    auto r = ping_host("192.168.250.10", 1000, "/nonexistent/zelmo-ping");
    EXPECT_EQ(r.ip, "192.168.250.10");
    EXPECT_FALSE(r.reachable);
    EXPECT_FALSE(r.response_ms.has_value());
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(*r.error, "No such file or directory");
    EXPECT_GE(r.checked_at_ms, before);
    EXPECT_LE(r.checked_at_ms, now_ms());
    auto j = to_json(r);
    EXPECT_TRUE(j["responseMs"].is_null());
    EXPECT_EQ(j["error"], "No such file or directory");
}

TEST(PingProbe, RealPingOfLoopbackAnswers) {
    auto r = ping_host("127.0.0.1", 1000);
    EXPECT_TRUE(r.reachable);
    ASSERT_TRUE(r.response_ms.has_value());
    EXPECT_LT(*r.response_ms, 1000u);
    EXPECT_FALSE(r.error.has_value());
    EXPECT_TRUE(to_json(r)["error"].is_null());
}

}  // namespace
}  // namespace zelmo::network
