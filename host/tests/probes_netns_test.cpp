// Probes against the test hosts of scripts/testnet. ctest runs these inside a fresh test network (see
// cmake/modules/probes.cmake); anywhere else they skip, so no packet of theirs leaves for a real network.
#include <gtest/gtest.h>

#include <thread>

#include "network/host_inspector.h"
#include "network/network_commands.h"
#include "network/ping_monitor.h"
#include "support/probe_context.h"
#include "support/tcp_listeners.h"
#include "support/test_network.h"
#include "support/test_time.h"

namespace zelmo::network {
namespace {

using namespace std::chrono_literals;
using test::absent_host;
using test::live_host_a;
using test::live_host_b;
using test::live_host_c;

class ProbesNetns : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::inside_test_network()) GTEST_SKIP() << "runs only inside scripts/testnet";
    }
    void TearDown() override { stop_network_monitor().value(); }

    // Monitor threads are detached and may outlive a test, so their sink lives as long as the process.
    static test::recording_sink& sink() {
        static auto* s = new test::recording_sink;
        return *s;
    }
    command_context monitor_ctx() { return {probe.rt, sink(), "main"}; }

    // The latest result for `ip` among the recorded batches, or null.
    static nlohmann::ordered_json latest(const std::vector<test::recorded_event>& events, const std::string& ip) {
        nlohmann::ordered_json found;
        for (const auto& e : events)
            for (const auto& r : e.payload)
                if (r["ip"] == ip) found = r;
        return found;
    }

    test::probe_context probe;
};

TEST_F(ProbesNetns, MonitorPingsLiveAndAbsentHosts) {
    sink().clear();
    auto started = start_network_monitor(monitor_ctx(), {{live_host_a, absent_host, live_host_c}, {}, 500, 1000, 1000});
    ASSERT_TRUE(started.ok()) << started.error_message();
    EXPECT_TRUE(started->is_null());
    ASSERT_TRUE(sink().wait_until(
        [](const auto& events) {
            return !latest(events, live_host_a).is_null() && !latest(events, absent_host).is_null() &&
                   !latest(events, live_host_c).is_null();
        },
        10s));
    auto events = sink().events();
    for (const char* live : {live_host_a, live_host_c}) {
        auto r = latest(events, live);
        EXPECT_TRUE(r["reachable"]) << r.dump();
        EXPECT_TRUE(r["responseMs"].is_number_unsigned()) << r.dump();
        EXPECT_TRUE(r["error"].is_null());
    }
    auto gone = latest(events, absent_host);
    EXPECT_FALSE(gone["reachable"]);
    EXPECT_TRUE(gone["responseMs"].is_null());
    EXPECT_TRUE(gone["error"].is_null());
    EXPECT_GT(gone["checkedAtMs"].get<std::uint64_t>(), 1'600'000'000'000u);
}

TEST_F(ProbesNetns, SecondStartEndsTheFirstMonitor) {
    sink().clear();
    ASSERT_TRUE(start_network_monitor(monitor_ctx(), {{live_host_a}, {}, 200, 100, 100}).ok());
    ASSERT_TRUE(sink().wait_until([](const auto& ev) { return !latest(ev, live_host_a).is_null(); }, 5s));
    ASSERT_TRUE(start_network_monitor(monitor_ctx(), {{live_host_b}, {}, 200, 100, 100}).ok());
    ASSERT_TRUE(sink().wait_until([](const auto& ev) { return !latest(ev, live_host_b).is_null(); }, 5s));
    std::this_thread::sleep_for(test::scaled(300ms));  // an emission already past its last look may still go out
    sink().clear();
    ASSERT_TRUE(sink().wait_until([](const auto& ev) { return ev.size() >= 3; }, 5s));
    for (const auto& e : sink().events())
        for (const auto& r : e.payload) EXPECT_EQ(r["ip"], live_host_b);
}

TEST_F(ProbesNetns, StopBeforeTheFirstLookSendsNoPing) {
    auto plan = plan_monitor({{live_host_a, live_host_b, live_host_c}, {}, 200, 100, 100});
    ASSERT_TRUE(plan.ok());
    test::recording_sink local;
    plan->events = &local;
    plan->generation = monitor_generation.load();

    // The counter really counts our pings.
    const long before = test::test_hosts_echo_requests();
    ASSERT_TRUE(ping_host(live_host_a, 500).reachable);
    const long after_one = test::test_hosts_echo_requests();
    ASSERT_EQ(after_one, before + 1);

    stop_network_monitor().value();
    std::thread monitor(run_network_monitor, std::move(*plan));
    monitor.join();
    std::this_thread::sleep_for(test::scaled(200ms));
    EXPECT_EQ(test::test_hosts_echo_requests(), after_one);
    EXPECT_TRUE(local.events().empty());
}

TEST_F(ProbesNetns, PortCheckOnTestHosts) {
    std::unique_ptr<test::open_listener> open;
    test::in_test_hosts([&] { open = std::make_unique<test::open_listener>(live_host_a); });
    auto reply = probe.run(check_network_port(probe.ctx, live_host_a, open->port()));
    ASSERT_TRUE(reply.ok()) << reply.error_message();
    EXPECT_EQ((*reply)["status"], "open");

    auto closed = probe.run(check_network_port(probe.ctx, live_host_a, 9));
    ASSERT_TRUE(closed.ok()) << closed.error_message();
    EXPECT_EQ((*closed)["status"], "closed");

    // Nobody owns the address: either the deadline passes first or ARP gives up first ("No route to host").
    auto absent = probe.run(check_network_port(probe.ctx, absent_host, 80));
    if (absent.ok())
        EXPECT_EQ((*absent)["status"], "timeout");
    else
        EXPECT_EQ(absent.error_message(), "Kunne ikke teste 192.168.250.99:80: No route to host");
}

TEST_F(ProbesNetns, InspectorFindsOpenPortsAndTheHostsName) {
    std::unique_ptr<test::open_listener> modbus, other;
    std::unique_ptr<test::silent_listener> silent;
    test::in_test_hosts([&] {
        modbus = std::make_unique<test::open_listener>(live_host_a, 502);
        other = std::make_unique<test::open_listener>(live_host_a, 8081);
        silent = std::make_unique<test::silent_listener>(live_host_a, 4840);
    });
    auto reply = probe.run(inspect_network_host(probe.ctx, live_host_a, {8081, 22, 502, 4840, 502, 0}, 100));
    ASSERT_TRUE(reply.ok()) << reply.error_message();
    EXPECT_EQ((*reply)["hostname"], "plc-1.local");
    const auto& open = (*reply)["openPorts"];
    ASSERT_EQ(open.size(), 2u) << reply->dump();
    EXPECT_EQ(open[0], (nlohmann::ordered_json{{"port", 502},
                                               {"service", "Modbus TCP"},
                                               {"category", "industrial"},
                                               {"latencyMs", open[0]["latencyMs"]}}));
    EXPECT_EQ(open[1]["port"], 8081);
    EXPECT_EQ(open[1]["service"], "Ukjent tjeneste");

    // A name that only repeats the address plus a dot keeps the address text.
    auto b = probe.run(inspect_network_host(probe.ctx, live_host_b, {1}, 50));
    ASSERT_TRUE(b.ok());
    EXPECT_EQ((*b)["hostname"], live_host_b);
    EXPECT_TRUE((*b)["openPorts"].empty());

    // No name known and a name server that never answers: null after the one-second wait.
    auto c = probe.run(inspect_network_host(probe.ctx, live_host_c, {1}, 50));
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE((*c)["hostname"].is_null());
    EXPECT_GE((*c)["scanDurationMs"].get<std::uint64_t>(), 1000u + 3 * 50u);
}

}  // namespace
}  // namespace zelmo::network
