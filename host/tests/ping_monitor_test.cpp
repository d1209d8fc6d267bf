#include "network/ping_monitor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "network/network_commands.h"
#include "support/probe_context.h"
#include "support/recording_sink.h"
#include "support/test_time.h"

namespace zelmo::network {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> ips_of(const nlohmann::ordered_json& batch) {
    std::vector<std::string> out;
    for (const auto& r : batch) out.push_back(r["ip"]);
    return out;
}

std::string host(int subnet, int last) { return "192.168." + std::to_string(subnet) + "." + std::to_string(last); }

TEST(MonitorPlan, ChecksInOrderThenSortsDedupesAndClamps) {
    struct row {
        std::vector<std::string> targets;
        std::vector<std::string> priorities;
        std::string text;
    };
    for (const auto& [targets, priorities, text] : std::vector<row>{
             {{"192.168.250.1", "plc", "10.0.0.1"}, {}, "Ugyldig IP-adresse: plc"},
             {{"192.168.250.1", "10.0.0.1"}, {"bad"}, "IP-adressen 10.0.0.1 er utenfor tillatt område."},
             {{}, {"bad"}, "Ingen IP-adresser ble oppgitt."},
             {{"192.168.250.1"}, {"192.168.252.1", "bad"}, "IP-adressen 192.168.252.1 er utenfor tillatt område."},
             {{"192.168.250.1"}, {" "}, "Ugyldig IP-adresse: "},
         }) {
        auto plan = plan_monitor({targets, priorities, 1000, 1000, 1000});
        ASSERT_FALSE(plan.ok());
        EXPECT_EQ(plan.error_message(), text);
    }

    auto plan = plan_monitor({{"192.168.251.3", "192.168.250.20", " 192.168.250.3\t", "192.168.250.3"},
                              {"192.168.251.200", "192.168.250.20", "192.168.250.20"},
                              0,
                              0,
                              3'600'000});
    ASSERT_TRUE(plan.ok()) << plan.error_message();
    EXPECT_EQ(plan->targets, (std::vector<std::string>{"192.168.250.3", "192.168.250.20", "192.168.251.3"}));
    EXPECT_EQ(plan->priorities, (std::set<std::string>{"192.168.250.20", "192.168.251.200"}));
    EXPECT_EQ(plan->timeout_ms, 50u);
    EXPECT_EQ(plan->online_interval_ms, 100u);
    EXPECT_EQ(plan->offline_interval_ms, 60000u);

    auto kept = plan_monitor({{"192.168.250.1"}, {}, 5000, 100, 60000});
    EXPECT_EQ(kept->timeout_ms, 5000u);
    EXPECT_EQ(kept->online_interval_ms, 100u);
    EXPECT_EQ(kept->offline_interval_ms, 60000u);
    EXPECT_EQ(plan_monitor({{"192.168.250.1"}, {}, 60000, 1, 1})->timeout_ms, 5000u);
}

// A prober that never touches the network.
struct fake_prober {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> asked;
    std::set<std::string> reachable;
    std::set<std::string> throw_once;
    bool hold = false;  // while true, probes wait

    ping_prober fn() {
        return [this](const std::string& address, std::uint64_t) {
            std::unique_lock lock(mutex);
            asked.push_back(address);
            changed.notify_all();
            changed.wait(lock, [&] { return !hold; });
            if (throw_once.erase(address)) throw std::runtime_error("probe thread failed");
            ping_result r;
            r.ip = address;
            r.reachable = reachable.contains(address);
            return r;
        };
    }
    std::size_t count(const std::string& address) {
        std::lock_guard lock(mutex);
        return static_cast<std::size_t>(std::count(asked.begin(), asked.end(), address));
    }
};

class MonitorLoop : public ::testing::Test {
protected:
    monitor_config config(std::vector<std::string> targets, std::set<std::string> priorities = {},
                          std::uint64_t online = 60000, std::uint64_t offline = 60000) {
        monitor_config c;
        c.events = &sink;
        c.targets = std::move(targets);
        c.priorities = std::move(priorities);
        c.generation = monitor_generation.load();
        c.timeout_ms = 50;
        c.online_interval_ms = online;
        c.offline_interval_ms = offline;
        c.prober = prober.fn();
        return c;
    }
    void start(monitor_config c) { thread = std::thread(run_network_monitor, std::move(c)); }
    bool wait_for_batches(std::size_t n) {
        return sink.wait_until([n](const auto& events) { return events.size() >= n; }, 5s);
    }
    void TearDown() override {
        monitor_generation.fetch_add(1);
        {
            std::lock_guard lock(prober.mutex);
            prober.hold = false;
        }
        prober.changed.notify_all();
        if (thread.joinable()) thread.join();
    }

    test::recording_sink sink;
    fake_prober prober;
    std::thread thread;
};

TEST_F(MonitorLoop, FirstBatchTakesPrioritiesThenAddressesUpToFortyEight) {
    std::vector<std::string> targets;
    for (int i = 1; i <= 49; ++i) targets.push_back(host(250, i));
    start(config(targets, {host(250, 30), host(250, 40), host(251, 7)}));
    ASSERT_TRUE(wait_for_batches(2));
    auto events = sink.events();
    EXPECT_EQ(events[0].name, "network-ping-batch");
    auto first = ips_of(events[0].payload);
    ASSERT_EQ(first.size(), 48u);
    EXPECT_EQ(first[0], host(250, 30));
    EXPECT_EQ(first[1], host(250, 40));
    EXPECT_EQ(first[2], host(250, 1));
    EXPECT_EQ(first[47], host(250, 48));
    EXPECT_EQ(ips_of(events[1].payload), std::vector<std::string>{host(250, 49)});
    // Everyone answered once; with a one-minute interval nobody is due again.
    std::this_thread::sleep_for(test::scaled(200ms));
    EXPECT_EQ(sink.events().size(), 2u);
    EXPECT_EQ(prober.asked.size(), 49u);
}

TEST_F(MonitorLoop, ProbeThatFailsGivesNoElementAndLeadsTheNextBatch) {
    prober.throw_once = {host(250, 2)};
    start(config({host(250, 1), host(250, 2), host(250, 3)}));
    ASSERT_TRUE(wait_for_batches(2));
    auto events = sink.events();
    EXPECT_EQ(ips_of(events[0].payload), (std::vector<std::string>{host(250, 1), host(250, 3)}));
    EXPECT_EQ(ips_of(events[1].payload), std::vector<std::string>{host(250, 2)});
}

TEST_F(MonitorLoop, IntervalFollowsTheLastOutcome) {
    prober.reachable = {host(250, 1)};
    start(config({host(250, 1), host(250, 2)}, {}, 100, 60000));
    ASSERT_TRUE(sink.wait_until([&](const auto&) { return prober.count(host(250, 1)) >= 4; }, 5s));
    EXPECT_EQ(prober.count(host(250, 2)), 1u);
    auto first = sink.events()[0].payload;
    EXPECT_TRUE(first[0]["reachable"]);
    EXPECT_FALSE(first[1]["reachable"]);
}

TEST_F(MonitorLoop, StopDuringABatchSendsNothingOfIt) {
    prober.hold = true;
    start(config({host(250, 1)}));
    {
        std::unique_lock lock(prober.mutex);
        ASSERT_TRUE(prober.changed.wait_for(lock, test::scaled(5s), [&] { return !prober.asked.empty(); }));
    }
    stop_network_monitor().value();
    {
        std::lock_guard lock(prober.mutex);
        prober.hold = false;
    }
    prober.changed.notify_all();
    thread.join();
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(MonitorLoop, StopBeforeTheFirstLookProbesNothing) {
    auto c = config({host(250, 1), host(251, 1)});
    stop_network_monitor().value();
    start(std::move(c));
    thread.join();
    EXPECT_TRUE(prober.asked.empty());
    EXPECT_TRUE(sink.events().empty());
}

TEST(MonitorCommands, RefusedStartChangesNothingAndLeavesTheMonitorStreaming) {
    // Detached monitor threads may outlive the test, so their sink lives as long as the process.
    static auto* sink = new test::recording_sink;
    static auto* prober = new fake_prober;
    prober->reachable = {host(250, 9)};
    test::probe_context probe;
    command_context ctx{probe.rt, *sink, "main"};

    auto plan = plan_monitor({{host(250, 9)}, {}, 50, 100, 100});
    plan->events = sink;
    plan->prober = prober->fn();
    ASSERT_TRUE(launch_monitor(std::move(*plan)).ok());
    const auto running = monitor_generation.load();

    for (auto targets :
         {std::vector<std::string>{}, std::vector<std::string>{"8.8.8.8"}, std::vector<std::string>{"x"}}) {
        auto refused = start_network_monitor(ctx, {targets, {}, 1000, 1000, 1000});
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(monitor_generation.load(), running);
    }
    sink->clear();
    EXPECT_TRUE(sink->wait_until([](const auto& events) { return events.size() >= 3; }, 5s));

    auto stopped = stop_network_monitor();
    ASSERT_TRUE(stopped.ok());
    EXPECT_TRUE(stopped->is_null());
    EXPECT_EQ(monitor_generation.load(), running + 1);
    std::this_thread::sleep_for(test::scaled(300ms));  // the last batch may still go out
    sink->clear();
    std::this_thread::sleep_for(test::scaled(400ms));
    EXPECT_TRUE(sink->events().empty());
}

}  // namespace
}  // namespace zelmo::network
