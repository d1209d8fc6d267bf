#include "network/adapter_listing.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "base/command_context.h"
#include "network/adapter_args.h"
#include "network/network_commands.h"

namespace zelmo::network {
namespace {

using json = nlohmann::ordered_json;

// Shaped like `ip -j -d addr show`: given out of index order on purpose.
const json links = json::parse(R"([
  {"ifindex": 3, "ifname": "zt0", "flags": ["BROADCAST","MULTICAST"], "operstate": "DOWN", "link_type": "ether",
   "address": "02:00:00:00:00:03", "linkinfo": {"info_kind": "veth"}, "addr_info": []},
  {"ifindex": 1, "ifname": "lo", "flags": ["LOOPBACK","UP","LOWER_UP"], "operstate": "UNKNOWN",
   "link_type": "loopback", "address": "00:00:00:00:00:00",
   "addr_info": [{"family": "inet", "local": "127.0.0.1", "prefixlen": 8},
                 {"family": "inet6", "local": "::1", "prefixlen": 128}]},
  {"ifindex": 2, "ifname": "enp3s0", "flags": ["BROADCAST","MULTICAST","UP","LOWER_UP"], "operstate": "UP",
   "link_type": "ether", "address": "aa:bb:cc:dd:ee:ff",
   "addr_info": [{"family": "inet", "local": "192.168.250.20", "prefixlen": 24},
                 {"family": "inet", "local": "10.0.0.7", "prefixlen": 8, "dynamic": true},
                 {"family": "inet6", "local": "fe80::1", "prefixlen": 64}]},
  {"ifindex": 4, "ifname": "tun0", "flags": ["POINTOPOINT","UP"], "operstate": "DOWN", "link_type": "none",
   "linkinfo": {"info_kind": "tun"}, "addr_info": []}
])");
const json routes = json::parse(R"([
  {"dst": "default", "gateway": "192.168.250.1", "dev": "enp3s0"},
  {"dst": "default", "gateway": "10.0.0.1", "dev": "enp3s0"},
  {"dst": "default", "dev": "tun0"}
])");

backing_device fake_device(const std::string& ifname) {
    if (ifname == "enp3s0") return {true, "e1000e"};
    return {};
}

TEST(AdapterListing, RecordsInIndexOrderWithTheKnownKeys) {
    auto list = build_adapter_list(links, routes, fake_device);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].dump(),
              R"({"index":1,"id":"lo","name":"lo","description":"loopback","hidden":true,"status":"Up",)"
              R"("enabled":true,"mac":"00:00:00:00:00:00","addresses":["127.0.0.1/8"],"dhcp":false,"gateway":""})");
    EXPECT_EQ(list[1].dump(),
              R"({"index":2,"id":"enp3s0","name":"enp3s0","description":"e1000e","hidden":false,"status":"Up",)"
              R"("enabled":true,"mac":"aa:bb:cc:dd:ee:ff","addresses":["192.168.250.20/24","10.0.0.7/8"],)"
              R"("dhcp":true,"gateway":"192.168.250.1"})");
    // Administratively down, no IPv4: empty addresses, no DHCP, empty gateway.
    EXPECT_EQ(list[2].dump(),
              R"({"index":3,"id":"zt0","name":"zt0","description":"veth","hidden":true,"status":"Disabled",)"
              R"("enabled":false,"mac":"02:00:00:00:00:03","addresses":[],"dhcp":false,"gateway":""})");
    // Up without carrier; a default route without a next hop is no gateway; no hardware address.
    EXPECT_EQ(list[3]["status"], "Disconnected");
    EXPECT_EQ(list[3]["gateway"], "");
    EXPECT_EQ(list[3]["mac"], "");
}

TEST(AdapterListing, NoAdaptersIsAnEmptyList) {
    EXPECT_EQ(build_adapter_list(json::array(), json::array(), fake_device).dump(), "[]");
}

// The change commands refuse bad values before anything is started.
struct command_fixture : ::testing::Test {
    runtime rt{1, 1};
    null_event_sink events;
    command_context ctx{rt, events, "main"};

    std::string outcome(awaitable<result<json>> call) {
        auto text = [call = std::move(call)]() mutable -> awaitable<std::string> {
            auto r = co_await std::move(call);
            co_return r ? r->dump() : r.error_message();
        };
        return boost::asio::co_spawn(rt.executor(), std::move(text), boost::asio::use_future).get();
    }
};

TEST_F(command_fixture, ChangesRefuseBadValuesFirst) {
    EXPECT_EQ(outcome(set_network_adapter_ipv4(ctx, {.index = 0, .dhcp = true})), invalid_adapter_text);
    EXPECT_EQ(outcome(set_network_adapter_enabled(ctx, 0, false)), invalid_adapter_text);
    EXPECT_EQ(outcome(set_network_adapter_ipv4(ctx, {.index = 5, .ip = "192.168.250.20", .prefix = 33})),
              invalid_prefix_text);
    EXPECT_EQ(outcome(set_network_adapter_ipv4(ctx, {.index = 5, .ip = " 192.168.250.20", .prefix = 24})),
              invalid_address_text);
}

}  // namespace
}  // namespace zelmo::network
