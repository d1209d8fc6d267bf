// The read_omron_variables command: argument checks in their order, the JSON answer, and the read lock.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <random>
#include <stdexcept>
#include <thread>

#include "plc/plc_commands.h"
#include "plc/read_lock.h"
#include "support/enip_responder.h"
#include "support/test_time.h"

namespace zelmo::plc {
namespace {

using namespace std::chrono_literals;
using test::cip_value;
using test::enip_reply_plan;
using test::enip_responder;

const std::string busy_text = "En PLC-lesing pågår allerede. Prøv igjen om litt.";

class PlcCommand : public ::testing::Test {
protected:
    runtime rt{2, 4};
    null_event_sink events;
    command_context ctx{rt, events, "main"};

    // co_spawn hands back a default-constructible value, so the command's result travels in an optional.
    using answer = std::optional<result<nlohmann::ordered_json>>;
    std::future<answer> start(std::string ip, std::vector<std::string> names,
                              std::optional<std::uint64_t> timeout_ms = std::nullopt) {
        auto body = [this, ip = std::move(ip), names = std::move(names),
                     timeout_ms]() -> boost::asio::awaitable<answer> {
            co_return co_await read_omron_variables(ctx, ip, names, timeout_ms);
        };
        return boost::asio::co_spawn(rt.executor(), std::move(body), boost::asio::use_future);
    }
    static result<nlohmann::ordered_json> take(std::future<answer>& pending) { return *pending.get(); }
    result<nlohmann::ordered_json> call(std::string ip, std::vector<std::string> names,
                                        std::optional<std::uint64_t> timeout_ms = std::nullopt) {
        auto pending = start(std::move(ip), std::move(names), timeout_ms);
        return take(pending);
    }
};

// The command always reads port 44818; each test gets a loopback address of its own for its responder there.
std::string own_loopback_address() {
    std::random_device rd;
    return "127." + std::to_string(20 + rd() % 200) + "." + std::to_string(rd() % 250) + "." +
           std::to_string(1 + rd() % 250);
}

TEST_F(PlcCommand, ChecksArgumentsInOrderBeforeAnyTraffic) {
    const std::vector<std::string> one = {"A"};
    const std::vector<std::string> too_many(65, "A");
    const struct {
        std::string ip;
        std::vector<std::string> names;
        std::optional<std::uint64_t> timeout;
        std::string text;
    } cases[] = {
        {"999.1.1.1", one, 999, "Timeout må være mellom 1 og 60 sekunder."},
        {"10.0.0.1", one, 60001, "Timeout må være mellom 1 og 60 sekunder."},
        {"10.0.0.1", one, 0, "Timeout må være mellom 1 og 60 sekunder."},
        {"999.1.1.1", too_many, 1000, "Ugyldig IPv4-adresse."},
        {" 192.168.250.10", one, std::nullopt, "Ugyldig IPv4-adresse."},
        {"192.168.250.010", one, std::nullopt, "Ugyldig IPv4-adresse."},
        {"192.168.250", one, std::nullopt, "Ugyldig IPv4-adresse."},
        {"11.0.0.1", too_many, std::nullopt, "Bruk en privat IPv4-adresse."},
        {"172.32.0.1", one, std::nullopt, "Bruk en privat IPv4-adresse."},
        {"10.0.0.1", {}, std::nullopt, "Oppgi mellom 1 og 64 variabler."},
        {"10.0.0.1", too_many, std::nullopt, "Oppgi mellom 1 og 64 variabler."},
        {"10.0.0.1",
         {"Ok", "b a d", "1x"},
         60000,
         "Ugyldig variabelnavn: b a d. Bruk for eksempel Motor.Speed eller Values[0]."},
    };
    for (const auto& c : cases) {
        auto answer = call(c.ip, c.names, c.timeout);
        ASSERT_FALSE(answer) << c.ip;
        EXPECT_EQ(answer.error_message(), c.text) << c.ip << " " << c.names.size();
    }
}

TEST_F(PlcCommand, AnswersOneObjectPerNameWithEveryKey) {
    const std::string ip = own_loopback_address();
    enip_responder plc(ip, 44818);
    plc.set_variable("Motor.Speed", cip_value(0xC4, {0x2A, 0, 0, 0}));
    auto answer = call(ip, {"Motor.Speed", "Nope"}, 1000);
    ASSERT_TRUE(answer) << answer.error_message();
    ASSERT_TRUE(answer->is_array());
    ASSERT_EQ(answer->size(), 2u);
    const auto& ok = (*answer)[0];
    EXPECT_EQ(ok["name"], "Motor.Speed");
    EXPECT_EQ(ok["dataType"], "DINT");
    EXPECT_EQ(ok["value"], "42");
    EXPECT_TRUE(ok["error"].is_null());
    EXPECT_TRUE(ok["readAtMs"].is_number_unsigned());
    const auto& bad = (*answer)[1];
    EXPECT_EQ(bad["name"], "Nope");
    EXPECT_TRUE(bad.contains("dataType") && bad["dataType"].is_null());
    EXPECT_TRUE(bad.contains("value") && bad["value"].is_null());
    EXPECT_TRUE(bad["error"].is_string());
    EXPECT_EQ(bad.size(), 5u);
}

TEST_F(PlcCommand, SixtyFourNamesAreRead) {
    const std::string ip = own_loopback_address();
    enip_responder plc(ip, 44818);
    plc.set_variable("X", cip_value(0xC1, {1}));
    auto answer = call(ip, std::vector<std::string>(64, "X"));
    ASSERT_TRUE(answer) << answer.error_message();
    ASSERT_EQ(answer->size(), 64u);
    EXPECT_EQ((*answer)[63]["value"], "TRUE");
}

TEST_F(PlcCommand, RefusedConnectionFailsTheCommand) {
    auto answer = call(own_loopback_address(), {"A"});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error_message(),
              "EtherNet/IP-forbindelsen ble avvist. Kontroller TCP-port 44818 og PLC-oppsettet.");
}

TEST_F(PlcCommand, SecondReadIsRefusedWhileOneRuns) {
    const std::string ip = own_loopback_address();
    enip_responder plc(ip, 44818);
    plc.set_variable("Slow", cip_value(0xC4, {7, 0, 0, 0}));
    plc.set_read_plan([](std::size_t i) { return enip_reply_plan{.delay = i == 0 ? 700ms : 0ms}; });

    auto first = start(ip, {"Slow"});
    // Wait until the first read has its request out, so it certainly holds the lock.
    test::poll_until([&] { return plc.frames().size() >= 2; }, 2s);
    ASSERT_EQ(plc.frames().size(), 2u);

    auto second = call(ip, {"Slow"});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error_message(), busy_text);
    EXPECT_EQ(first.wait_for(0ms), std::future_status::timeout);  // refused at once, not queued behind the first

    auto answer = take(first);
    ASSERT_TRUE(answer) << answer.error_message();
    EXPECT_EQ((*answer)[0]["value"], "7");
    ASSERT_TRUE(plc.wait_for_disconnect(5s));

    auto third = call(ip, {"Slow"});
    ASSERT_TRUE(third) << third.error_message();
}

TEST_F(PlcCommand, FailedReadsReleaseTheLock) {
    auto refused = call(own_loopback_address(), {"A"});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error_message(), busy_text);

    // A read abandoned by an exception must not leave the lock held for the rest of the process.
    try {
        auto guard = try_lock_plc_read();
        ASSERT_TRUE(guard);
        throw std::runtime_error("abandoned");
    } catch (const std::runtime_error&) {}
    EXPECT_TRUE(try_lock_plc_read().has_value());

    const std::string ip = own_loopback_address();
    enip_responder plc(ip, 44818);
    plc.set_variable("A", cip_value(0xC2, {0xFF}));
    auto answer = call(ip, {"A"});
    ASSERT_TRUE(answer) << answer.error_message();
    EXPECT_EQ((*answer)[0]["value"], "-1");
}

}  // namespace
}  // namespace zelmo::plc
