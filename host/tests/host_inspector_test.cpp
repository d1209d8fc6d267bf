#include "network/host_inspector.h"

#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <mutex>
#include <set>
#include <thread>

#include "network/network_commands.h"
#include "network/service_table.h"
#include "support/probe_context.h"
#include "support/tcp_listeners.h"

namespace zelmo::network {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

std::vector<std::uint16_t> port_range(std::uint16_t first, std::size_t count) {
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint16_t>(first + i));
    return out;
}

// A probe that never touches the network: records the ports it was asked for and how many ran at once.
struct counting_probe {
    std::mutex mutex;
    std::multiset<std::uint16_t> asked;
    int running = 0;
    int most_at_once = 0;
    std::set<std::uint16_t> open;
    std::set<std::uint16_t> throwing;

    inspector_hooks hooks(std::function<std::optional<std::string>(const ipv4_octets&)> lookup = nullptr) {
        inspector_hooks h;
        h.probe = [this](ipv4_octets, std::uint16_t port, std::chrono::milliseconds,
                         std::shared_ptr<async_semaphore> sem) -> asio::awaitable<std::optional<open_port>> {
            auto permit = co_await sem->acquire();
            {
                std::lock_guard lock(mutex);
                asked.insert(port);
                most_at_once = std::max(most_at_once, ++running);
            }
            // Later ports finish first, so the collection order is not the port order.
            asio::steady_timer pause(co_await asio::this_coro::executor, std::chrono::milliseconds(40 - port % 30));
            co_await pause.async_wait(asio::use_awaitable);
            {
                std::lock_guard lock(mutex);
                --running;
            }
            if (throwing.contains(port)) throw std::runtime_error("probe failed");
            if (!open.contains(port)) co_return std::nullopt;
            co_return open_port{port, "x", "other", 1};
        };
        h.lookup = lookup ? lookup : [](const ipv4_octets&) { return std::optional<std::string>(); };
        return h;
    }
};

class HostInspector : public ::testing::Test {
protected:
    result<json> inspect(const std::string& ip, std::vector<std::uint16_t> ports, std::uint64_t timeout_ms,
                         inspector_hooks hooks) {
        return probe.run(inspect_host(probe.ctx, ip, std::move(ports), timeout_ms, std::move(hooks)));
    }
    test::probe_context probe;
};

TEST(HostInspectorRules, RefusalTextsInOrder) {
    struct row {
        std::string ip;
        std::string text;  // empty: accepted
    };
    for (const auto& [ip, text] : std::vector<row>{
             {" 192.168.250.10", "Ugyldig IP-adresse:  192.168.250.10"},
             {"192.168.250.010", "Ugyldig IP-adresse: 192.168.250.010"},
             {"192.168.250", "Ugyldig IP-adresse: 192.168.250"},
             {"256.1.1.1", "Ugyldig IP-adresse: 256.1.1.1"},
             {"plc-1.local", "Ugyldig IP-adresse: plc-1.local"},
             {"::1", "Kun private IPv4-adresser kan skannes."},
             {"fe80::1", "Kun private IPv4-adresser kan skannes."},
             {"8.8.8.8", "Kun private IPv4-adresser kan skannes."},
             {"172.15.0.1", "Kun private IPv4-adresser kan skannes."},
             {"172.32.0.1", "Kun private IPv4-adresser kan skannes."},
             {"192.169.0.1", "Kun private IPv4-adresser kan skannes."},
             {"10.0.0.1", ""},
             {"127.0.0.1", ""},
             {"172.16.0.1", ""},
             {"172.31.255.255", ""},
             {"192.168.0.1", ""},
         }) {
        auto got = parse_inspection_address(ip);
        EXPECT_EQ(got.ok() ? "" : got.error_message(), text) << ip;
    }
}

TEST(HostInspectorRules, PortListsAndTimeoutClamp) {
    EXPECT_EQ(normalize_ports({}).error_message(), "Ingen porter ble oppgitt.");
    EXPECT_EQ(normalize_ports({0, 0}).error_message(), "Ingen porter ble oppgitt.");
    EXPECT_EQ(*normalize_ports({502, 502, 0, 80}), (std::vector<std::uint16_t>{80, 502}));
    EXPECT_EQ(normalize_ports(port_range(1, 129)).error_message(), "Maksimalt 128 porter kan skannes samtidig.");
    auto padded = port_range(1, 128);
    padded.insert(padded.end(), {0, 0, 5, 128, 1});
    ASSERT_TRUE(normalize_ports(padded).ok());
    EXPECT_EQ(normalize_ports(padded)->size(), 128u);

    EXPECT_EQ(clamp_probe_timeout(0), 50u);
    EXPECT_EQ(clamp_probe_timeout(50), 50u);
    EXPECT_EQ(clamp_probe_timeout(1200), 1200u);
    EXPECT_EQ(clamp_probe_timeout(1'000'000), 5000u);
}

TEST(HostInspectorRules, HostnameFromTheResolversAnswer) {
    EXPECT_EQ(hostname_from_lookup("192.168.250.10", std::nullopt), std::nullopt);
    EXPECT_EQ(hostname_from_lookup("192.168.250.10", "plc-1.local."), "plc-1.local");
    EXPECT_EQ(hostname_from_lookup("192.168.250.10", "plc-1.local..."), "plc-1.local");
    EXPECT_EQ(hostname_from_lookup("192.168.250.10", "192.168.250.10"), std::nullopt);
    // The comparison comes before the dots are cut.
    EXPECT_EQ(hostname_from_lookup("192.168.250.10", "192.168.250.10."), "192.168.250.10");
    EXPECT_EQ(hostname_from_lookup("10.0.0.1", "..."), "");
}

TEST(HostInspectorRules, ServiceTable) {
    struct row {
        std::uint16_t port;
        const char* service;
        const char* category;
    };
    for (auto [port, service, category] : std::initializer_list<row>{{20, "FTP", "file"},
                                                                     {21, "FTP", "file"},
                                                                     {102, "Siemens S7", "industrial"},
                                                                     {502, "Modbus TCP", "industrial"},
                                                                     {8000, "HTTP", "web"},
                                                                     {8080, "HTTP", "web"},
                                                                     {8443, "HTTPS", "web"},
                                                                     {9100, "JetDirect", "printer"},
                                                                     {44818, "EtherNet/IP", "industrial"},
                                                                     {48898, "Beckhoff ADS", "industrial"},
                                                                     {1, "Ukjent tjeneste", "other"},
                                                                     {8081, "Ukjent tjeneste", "other"},
                                                                     {65535, "Ukjent tjeneste", "other"}}) {
        EXPECT_EQ(service_for_port(port).service, service) << port;
        EXPECT_EQ(service_for_port(port).category, category) << port;
    }
}

TEST_F(HostInspector, BadInputNeverReachesAProbe) {
    counting_probe fake;
    EXPECT_EQ(inspect("8.8.8.8", {80}, 1200, fake.hooks()).error_message(), "Kun private IPv4-adresser kan skannes.");
    EXPECT_EQ(inspect("192.168.250.10", {0}, 1200, fake.hooks()).error_message(), "Ingen porter ble oppgitt.");
    EXPECT_EQ(inspect("192.168.250.10", port_range(1, 129), 1200, fake.hooks()).error_message(),
              "Maksimalt 128 porter kan skannes samtidig.");
    EXPECT_TRUE(fake.asked.empty());
}

TEST_F(HostInspector, TwelveProbesAtOnceEachPortOnceAndAscendingResult) {
    counting_probe fake;
    auto ports = port_range(100, 40);
    ports.push_back(100);  // a repeat is probed once
    fake.open = {139, 101, 120, 110};
    fake.throwing = {105};
    auto reply = inspect("10.0.0.1", ports, 1200, fake.hooks());
    ASSERT_TRUE(reply.ok()) << reply.error_message();
    EXPECT_EQ(fake.most_at_once, 12);
    EXPECT_EQ(fake.asked, (std::multiset<std::uint16_t>(ports.begin(), ports.end() - 1)));
    std::vector<std::uint16_t> open;
    for (const auto& p : (*reply)["openPorts"]) open.push_back(p["port"]);
    EXPECT_EQ(open, (std::vector<std::uint16_t>{101, 110, 120, 139}));
    EXPECT_EQ((*reply)["ip"], "10.0.0.1");
    EXPECT_TRUE((*reply)["hostname"].is_null());
}

TEST_F(HostInspector, NameWaitIsCappedAtOneSecondAfterTheProbes) {
    counting_probe fake;
    auto slow = [](const ipv4_octets&) {
        std::this_thread::sleep_for(2500ms);
        return std::optional<std::string>("late.local");
    };
    auto reply = inspect("10.0.0.1", {1}, 50, fake.hooks(slow));
    ASSERT_TRUE(reply.ok());
    EXPECT_TRUE((*reply)["hostname"].is_null());
    auto took = (*reply)["scanDurationMs"].get<std::uint64_t>();
    EXPECT_GE(took, 1000u);
    EXPECT_LT(took, 2400u);

    auto quick = [](const ipv4_octets&) { return std::optional<std::string>("PLC-1.local."); };
    auto named = inspect("10.0.0.1", {1}, 50, fake.hooks(quick));
    ASSERT_TRUE(named.ok());
    EXPECT_EQ((*named)["hostname"], "PLC-1.local");
    EXPECT_LT((*named)["scanDurationMs"].get<std::uint64_t>(), 1000u);

    auto throws = [](const ipv4_octets&) -> std::optional<std::string> { throw std::runtime_error("resolver"); };
    auto none = inspect("10.0.0.1", {1}, 50, fake.hooks(throws));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE((*none)["hostname"].is_null());
}

TEST_F(HostInspector, RealProbesOnLoopbackFindOpenPortsOnly) {
    test::open_listener a, b;
    test::silent_listener silent;
    std::uint16_t closed = test::unused_port();
    auto reply =
        probe.run(inspect_network_host(probe.ctx, "127.0.0.1", {b.port(), closed, silent.port(), a.port()}, 50));
    ASSERT_TRUE(reply.ok()) << reply.error_message();
    std::vector<std::uint16_t> expected{a.port(), b.port()};
    std::sort(expected.begin(), expected.end());
    const auto& open = (*reply)["openPorts"];
    ASSERT_EQ(open.size(), 2u) << reply->dump();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(open[i]["port"], expected[i]);
        EXPECT_EQ(open[i]["service"], service_for_port(expected[i]).service);
        EXPECT_LT(open[i]["latencyMs"].get<std::uint64_t>(), 50u);
    }
    // The silent and the closed port both ran all three attempts with their 180 + 360 ms of pauses.
    EXPECT_GE((*reply)["scanDurationMs"].get<std::uint64_t>(), 3 * 50u + 540u);
    EXPECT_EQ(a.accepted(), 1);
    EXPECT_EQ(b.bytes_received(), 0);
}

TEST_F(HostInspector, PortThatOpensLateIsFoundOnTheThirdAttempt) {
    // Refused on attempts 1 and 2 (at about 0 and 180 ms), accepted on attempt 3 (at about 540 ms).
    std::uint16_t port = test::unused_port();
    std::unique_ptr<test::open_listener> late;
    std::thread opener([&] {
        std::this_thread::sleep_for(360ms);
        late = std::make_unique<test::open_listener>("127.0.0.1", port);
    });
    auto sem = std::make_shared<async_semaphore>(probe.rt.executor(), 1);
    const auto start = std::chrono::steady_clock::now();
    auto found = probe.run(probe_port({127, 0, 0, 1}, port, 200ms, sem));
    const auto took = std::chrono::steady_clock::now() - start;
    opener.join();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->port, port);
    EXPECT_GE(took, 540ms);
    EXPECT_LT(found->latency_ms, 50u);  // only the third attempt's own connect time
}

}  // namespace
}  // namespace zelmo::network
