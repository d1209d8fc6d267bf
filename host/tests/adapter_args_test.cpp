#include "network/adapter_args.h"
#include "network/adapter_changes.h"

#include <gtest/gtest.h>

namespace zelmo::network {
namespace {

struct address_case {
    const char* ip;
    int prefix;
    const char* gateway;
    const char* expected;  // the helper's arguments joined by blanks, or the error text
};

std::string outcome(const address_case& c) {
    auto r = static_address_args(c.ip, std::uint8_t(c.prefix), c.gateway);
    if (!r) return r.error_message();
    std::string joined;
    for (const auto& a : r->helper_args()) joined += (joined.empty() ? "" : " ") + a;
    return joined;
}

TEST(StaticAddressArgs, CaseTable) {
    const address_case cases[] = {
        {"192.168.250.20", 24, "", "192.168.250.20 24 none"},
        {"192.168.250.20", 24, "192.168.250.1", "192.168.250.20 24 192.168.250.1"},
        {"192.168.250.20", 24, "   ", "192.168.250.20 24 none"},
        {"192.168.250.20", 24, "\t \xC2\xA0", "192.168.250.20 24 none"},  // Unicode blanks only
        {"192.168.250.20", 24, "192.168.251.1", gateway_subnet_text},
        {"192.168.250.20", 24, "192.168.250.20", gateway_subnet_text},
        {"192.168.250.20", 32, "192.168.250.1", gateway_subnet_text},
        {"192.168.250.20", 32, "", "192.168.250.20 32 none"},
        {"10.1.2.3", 1, "127.0.0.1", "10.1.2.3 1 127.0.0.1"},
        {"10.1.2.3", 1, "128.0.0.1", gateway_subnet_text},
        {"192.168.250.20", 16, "192.168.0.1", "192.168.250.20 16 192.168.0.1"},
        {"192.168.250.20", 24, "0.0.0.0", gateway_subnet_text},
        {"192.168.250.20", 1, "255.255.255.255", gateway_subnet_text},
        {"192.168.250.20", 1, "224.0.0.1", gateway_subnet_text},
        {"192.168.250.20", 0, "", invalid_prefix_text},
        {"192.168.250.20", 33, "", invalid_prefix_text},
        {"0.0.0.0", 24, "", invalid_prefix_text},
        {"255.255.255.255", 24, "", invalid_prefix_text},
        {"224.0.0.1", 24, "", invalid_prefix_text},
        {"239.255.255.255", 8, "", invalid_prefix_text},
        {"223.255.255.1", 8, "", "223.255.255.1 8 none"},
        {" 192.168.250.20", 24, "", invalid_address_text},
        {"192.168.250.20 ", 24, "", invalid_address_text},
        {"192.168.250.020", 24, "", invalid_address_text},
        {"192.168.250", 24, "", invalid_address_text},
        {"192.168.250.20.1", 24, "", invalid_address_text},
        {"192.168.250.256", 24, "", invalid_address_text},
        {"192.168..20", 24, "", invalid_address_text},
        {"plc.local", 24, "", invalid_address_text},
        {"::1", 24, "", invalid_address_text},
        {"", 24, "", invalid_address_text},
        {"not an address", 0, "junk", invalid_address_text},  // the address is checked first
        {"192.168.250.20", 0, "junk", invalid_prefix_text},   // then the prefix, before the gateway
        {"192.168.250.20", 24, " 192.168.250.1", invalid_gateway_text},
        {"192.168.250.20", 24, "192.168.250.01", invalid_gateway_text},
        {"192.168.250.20", 24, "gateway", invalid_gateway_text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c), c.expected) << c.ip << " /" << c.prefix << " gw '" << c.gateway << "'";
}

TEST(StaticAddressArgs, MaskOfPrefix) {
    EXPECT_EQ(static_address_args("192.168.250.20", 24, "")->mask_text(), "255.255.255.0");
    EXPECT_EQ(static_address_args("192.168.250.20", 32, "")->mask_text(), "255.255.255.255");
    EXPECT_EQ(static_address_args("192.168.250.20", 1, "")->mask_text(), "128.0.0.0");
    EXPECT_EQ(static_address_args("192.168.250.20", 20, "")->mask_text(), "255.255.240.0");
}

std::string joined(const result<std::vector<std::string>>& r) {
    if (!r) return r.error_message();
    std::string out;
    for (const auto& a : *r) out += (out.empty() ? "" : " ") + a;
    return out;
}

TEST(AdapterChangeArgs, HelperRequestsAndRefusals) {
    EXPECT_EQ(joined(ipv4_change_args({.index = 0, .dhcp = true})), invalid_adapter_text);
    EXPECT_EQ(joined(ipv4_change_args({.index = 0, .ip = "192.168.250.20", .prefix = 24})), invalid_adapter_text);
    EXPECT_EQ(joined(enabled_change_args(0, true)), invalid_adapter_text);
    // With DHCP the address values are not looked at.
    EXPECT_EQ(joined(ipv4_change_args({.index = 7, .dhcp = true, .ip = "junk", .gateway = "junk"})), "set-ipv4 7 dhcp");
    EXPECT_EQ(joined(ipv4_change_args(
                  {.index = 4294967295u, .ip = "192.168.250.20", .prefix = 24, .gateway = "192.168.250.1"})),
              "set-ipv4 4294967295 static 192.168.250.20 24 192.168.250.1");
    EXPECT_EQ(joined(ipv4_change_args({.index = 7, .ip = "192.168.250.20", .prefix = 24, .gateway = "192.168.251.1"})),
              gateway_subnet_text);
    EXPECT_EQ(joined(enabled_change_args(7, true)), "set-enabled 7 up");
    EXPECT_EQ(joined(enabled_change_args(7, false)), "set-enabled 7 down");
}

TEST(AdapterIndexText, OnlyPlainDecimalWithinU32) {
    EXPECT_EQ(parse_adapter_index("1"), 1u);
    EXPECT_EQ(parse_adapter_index("4294967295"), 4294967295u);
    for (const char* bad : {"", "0", "01", "4294967296", "-1", "+1", " 1", "1 ", "1e3", "99999999999"})
        EXPECT_FALSE(parse_adapter_index(bad)) << bad;
}

}  // namespace
}  // namespace zelmo::network
