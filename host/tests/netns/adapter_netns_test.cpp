// Runs inside a network namespace made by with_test_netns.sh (veth pair zt0 <-> zt1, both up) as root, so
// the helper runs in place on links that exist only here.
#include <net/if.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "base/command_context.h"
#include "network/adapter_args.h"
#include "network/adapter_listing.h"
#include "network/network_commands.h"
#include "network/process_runner.h"
#include "support/test_time.h"

namespace zelmo::network {
namespace {

using json = nlohmann::ordered_json;

json ip_json(std::vector<std::string> args) {
    args.insert(args.begin(), "-j");
    auto out = run_for_output("ip", args);
    if (!out) throw std::runtime_error("ip failed: " + out.error_message());
    return json::parse(*out);
}

void ip(const std::vector<std::string>& args) {
    auto out = run_for_output("ip", args);
    if (!out) throw std::runtime_error("ip failed: " + out.error_message());
}

json inet_addresses(const std::string& dev) {
    json out = json::array();
    for (const auto& link : ip_json({"-4", "addr", "show", "dev", dev}))
        for (const auto& a : link["addr_info"])
            out.push_back(a.value("local", "") + "/" + std::to_string(a.value("prefixlen", 0)) + " brd " +
                          a.value("broadcast", ""));
    return out;
}

json default_routes() {
    json out = json::array();
    for (const auto& r : ip_json({"-4", "route", "show", "table", "main", "default"}))
        out.push_back(r.value("gateway", "") + " dev " + r.value("dev", ""));
    return out;
}

bool link_up(const std::string& dev) {
    json link = ip_json({"link", "show", "dev", dev});
    for (const auto& f : link[0]["flags"])
        if (f == "UP") return true;
    return false;
}

class AdapterNamespace : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root inside a test namespace";
        // Refuse to run anywhere but the namespace the wrapper made.
        ASSERT_NE(::if_nametoindex("zt0"), 0u) << "run me through with_test_netns.sh";
        index = ::if_nametoindex("zt0");
        ip({"-4", "addr", "flush", "dev", "zt0"});
        ip({"link", "set", "dev", "zt0", "up"});
    }

    std::string outcome(awaitable<result<json>> call) {
        auto text = [call = std::move(call)]() mutable -> awaitable<std::string> {
            auto r = co_await std::move(call);
            co_return r ? r->dump() : r.error_message();
        };
        return boost::asio::co_spawn(rt.executor(), std::move(text), boost::asio::use_future).get();
    }

    runtime rt{1, 2};
    null_event_sink events;
    command_context ctx{rt, events, "main"};
    std::uint32_t index = 0;
};

TEST_F(AdapterNamespace, StaticAddressReplacesTheOldOnesAndSetsTheDefaultRoute) {
    ip({"addr", "add", "10.9.8.7/8", "dev", "zt0"});
    ip({"addr", "add", "192.168.250.99/16", "dev", "zt0"});

    ASSERT_EQ(outcome(set_network_adapter_ipv4(
                  ctx, {.index = index, .ip = "192.168.250.20", .prefix = 24, .gateway = "192.168.250.1"})),
              "null");
    EXPECT_EQ(inet_addresses("zt0"), json::array({"192.168.250.20/24 brd 192.168.250.255"}));
    EXPECT_EQ(default_routes(), json::array({"192.168.250.1 dev zt0"}));

    // Blank gateway: the same address, and no default route any more.
    ASSERT_EQ(
        outcome(set_network_adapter_ipv4(ctx, {.index = index, .ip = "192.168.250.20", .prefix = 24, .gateway = "  "})),
        "null");
    EXPECT_EQ(inet_addresses("zt0"), json::array({"192.168.250.20/24 brd 192.168.250.255"}));
    EXPECT_EQ(default_routes(), json::array());

    // Same address with another prefix: only the new one stays.
    ASSERT_EQ(outcome(set_network_adapter_ipv4(
                  ctx, {.index = index, .ip = "192.168.250.20", .prefix = 16, .gateway = "192.168.0.1"})),
              "null");
    EXPECT_EQ(inet_addresses("zt0"), json::array({"192.168.250.20/16 brd 192.168.255.255"}));
    EXPECT_EQ(default_routes(), json::array({"192.168.0.1 dev zt0"}));
}

TEST_F(AdapterNamespace, DisableAndEnableFlipTheUpFlag) {
    ASSERT_EQ(outcome(set_network_adapter_enabled(ctx, index, false)), "null");
    EXPECT_FALSE(link_up("zt0"));
    ASSERT_EQ(outcome(set_network_adapter_enabled(ctx, index, false)), "null");  // again: not refused
    EXPECT_FALSE(link_up("zt0"));
    ASSERT_EQ(outcome(set_network_adapter_enabled(ctx, index, true)), "null");
    EXPECT_TRUE(link_up("zt0"));
}

TEST_F(AdapterNamespace, AVanishedIndexIsReportedAsGone) {
    ip({"link", "add", "ztgone0", "type", "veth", "peer", "name", "ztgone1"});
    std::uint32_t gone = ::if_nametoindex("ztgone0");
    ASSERT_NE(gone, 0u);
    ip({"link", "del", "ztgone0"});

    EXPECT_EQ(outcome(set_network_adapter_enabled(ctx, gone, true)), adapter_gone_text);
    EXPECT_EQ(outcome(set_network_adapter_ipv4(ctx, {.index = gone, .ip = "192.168.250.20", .prefix = 24})),
              adapter_gone_text);
    EXPECT_EQ(outcome(set_network_adapter_ipv4(ctx, {.index = gone, .dhcp = true})), adapter_gone_text);
}

TEST_F(AdapterNamespace, ARefusedGatewayLeavesTheAddressButTellsWhy) {
    // The kernel refuses a gateway it cannot reach while the link is down; the tool's own text comes back.
    ip({"link", "set", "dev", "zt0", "down"});
    auto text = outcome(set_network_adapter_ipv4(
        ctx, {.index = index, .ip = "192.168.250.20", .prefix = 24, .gateway = "192.168.250.1"}));
    EXPECT_NE(text, "null");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(inet_addresses("zt0"), json::array({"192.168.250.20/24 brd 192.168.250.255"}));
}

TEST_F(AdapterNamespace, ListingAgreesWithIproute) {
    ASSERT_EQ(outcome(set_network_adapter_ipv4(
                  ctx, {.index = index, .ip = "192.168.250.20", .prefix = 24, .gateway = "192.168.250.1"})),
              "null");
    // A lease-like address (one the kernel lets expire) on the peer; a second pair without any IPv4.
    ip({"-4", "addr", "flush", "dev", "zt1"});
    ip({"addr", "add", "192.168.251.5/24", "dev", "zt1", "valid_lft", "300", "preferred_lft", "300"});
    ip({"link", "add", "zt2", "type", "veth", "peer", "name", "zt3"});
    ip({"link", "set", "dev", "zt2", "up"});

    auto listed = outcome(list_network_adapters(ctx));
    json list = json::parse(listed);
    auto links = ip_json({"addr", "show"});
    ASSERT_EQ(list.size(), links.size());

    json routes = ip_json({"-4", "route", "show", "table", "main", "default"});
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        const auto& link = links[i];
        SCOPED_TRACE(link["ifname"].get<std::string>());
        EXPECT_EQ(item["index"], link["ifindex"]);
        EXPECT_EQ(item["name"], link["ifname"]);
        json addresses = json::array();
        for (const auto& a : link["addr_info"])
            if (a["family"] == "inet") addresses.push_back(a["local"].get<std::string>() + "/" + a["prefixlen"].dump());
        EXPECT_EQ(item["addresses"], addresses);
        bool up = false;
        for (const auto& f : link["flags"]) up = up || f == "UP";
        EXPECT_EQ(item["enabled"], up);
        std::string gateway;
        for (const auto& r : routes)
            if (r.value("dev", "") == link["ifname"] && gateway.empty()) gateway = r.value("gateway", "");
        EXPECT_EQ(item["gateway"], gateway);
    }

    auto by_name = [&](const std::string& name) {
        for (const auto& item : list)
            if (item["name"] == name) return item;
        return json();
    };
    EXPECT_EQ(by_name("zt0")["dhcp"], false);
    EXPECT_EQ(by_name("zt0")["gateway"], "192.168.250.1");
    EXPECT_EQ(by_name("zt1")["dhcp"], true);
    EXPECT_EQ(by_name("zt2")["addresses"], json::array());
    EXPECT_EQ(by_name("zt2")["dhcp"], false);
    EXPECT_EQ(by_name("zt2")["gateway"], "");
    EXPECT_EQ(by_name("lo")["hidden"], true);
    EXPECT_EQ(by_name("zt0")["hidden"], true);  // virtual: no device behind it
    EXPECT_EQ(by_name("zt0")["description"], "veth");

    // The records keep the page's key order.
    auto ordered = list_adapters();
    ASSERT_TRUE(ordered);
    std::vector<std::string> keys;
    for (auto it = (*ordered)[0].begin(); it != (*ordered)[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"index", "id", "name", "description", "hidden", "status", "enabled",
                                              "mac", "addresses", "dhcp", "gateway"}));
    ip({"link", "del", "zt2"});
}

// A real DHCP exchange on a pair of its own (unique names, as dhclient's pid and lease files are machine-wide):
// dnsmasq serves one end, the helper switches the other to DHCP and back to a static address.
TEST_F(AdapterNamespace, DhcpTakesALeaseAndStaticStopsTheClient) {
    if (!std::filesystem::exists("/usr/sbin/dnsmasq") || !std::filesystem::exists("/usr/sbin/dhclient"))
        GTEST_SKIP() << "needs dnsmasq and dhclient";
    const std::string tag = std::to_string(::getpid() % 100000);
    const std::string client = "ztc" + tag, server = "zts" + tag;
    const std::string pid_file = "/run/dhclient." + client + ".pid";
    const std::string lease_file = "/var/lib/dhcp/dhclient." + client + ".leases";
    const std::string dnsmasq_pid = "/tmp/zelmo-dnsmasq-" + tag + ".pid";
    // Removed on every way out; the namespace itself (links, processes) goes with the wrapper.
    struct cleanup {
        std::vector<std::string> files;
        std::string dnsmasq_pid;
        ~cleanup() {
            (void)run_for_output("/bin/sh", {"-c", "kill $(cat " + dnsmasq_pid + ") 2>/dev/null"});
            for (const auto& f : files) std::filesystem::remove(f);
        }
    } cleanup_files{{pid_file, lease_file, dnsmasq_pid}, dnsmasq_pid};
    ip({"link", "add", client, "type", "veth", "peer", "name", server});
    ip({"link", "set", "dev", client, "up"});
    ip({"link", "set", "dev", server, "up"});
    ip({"addr", "add", "192.168.251.1/24", "dev", server});
    ip({"addr", "add", "10.3.3.3/8", "dev", client});
    // No DNS or domain options: the client's script has nothing to write into resolv.conf.
    auto started = run_for_output(
        "/bin/sh",
        {"-c",
         "/usr/sbin/dnsmasq --keep-in-foreground --conf-file=/dev/null "
         "--port=0 --bind-interfaces --interface=" +
             server +
             " --dhcp-range=192.168.251.100,192.168.251.150,120 "
             "--dhcp-option=option:router,192.168.251.1 --dhcp-option=option:dns-server --dhcp-leasefile=/dev/null "
             "--pid-file=" +
             dnsmasq_pid + " >/dev/null 2>&1 &"});
    ASSERT_TRUE(started) << started.error_message();
    std::uint32_t client_index = ::if_nametoindex(client.c_str());

    auto item_of = [&]() {
        for (const auto& item : json::parse(outcome(list_network_adapters(ctx))))
            if (item["name"] == client) return item;
        return json();
    };
    ASSERT_EQ(outcome(set_network_adapter_ipv4(ctx, {.index = client_index, .dhcp = true})), "null");
    // The client's script adds the lease's address first and its default route a moment later.
    auto leased = [](const json& item) { return item["dhcp"].get<bool>() && item["gateway"] != ""; };
    json item;
    test::poll_until([&] { return leased(item = item_of()); }, std::chrono::seconds(15),
                     std::chrono::milliseconds(100));
    EXPECT_EQ(item["dhcp"], true);
    ASSERT_EQ(item["addresses"].size(), 1u);  // the static 10.3.3.3/8 is gone
    EXPECT_EQ(item["addresses"][0].get<std::string>().rfind("192.168.251.", 0), 0u) << item.dump();
    EXPECT_EQ(item["gateway"], "192.168.251.1");
    EXPECT_TRUE(std::filesystem::exists(pid_file));

    ASSERT_EQ(outcome(set_network_adapter_ipv4(ctx, {.index = client_index, .ip = "192.168.250.20", .prefix = 24})),
              "null");
    item = item_of();
    EXPECT_EQ(item["dhcp"], false);
    EXPECT_EQ(item["addresses"], json::array({"192.168.250.20/24"}));
    EXPECT_EQ(item["gateway"], "");
    EXPECT_FALSE(std::filesystem::exists(pid_file));

    ip({"link", "del", client});
}

}  // namespace
}  // namespace zelmo::network
