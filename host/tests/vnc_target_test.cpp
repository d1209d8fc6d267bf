#include "vnc/vnc_target.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <regex>

#include "vnc/bridge_token.h"

namespace zelmo::vnc {
namespace {

TEST(VncTarget, AddressRulesAsATable) {
    struct target_case {
        std::string ip;
        std::uint16_t port;
        std::string expected;  // the target as the bridge names it, or the error text
    };
    const std::string bad_address(invalid_address_text), bad_target(invalid_target_text);
    std::vector<target_case> cases{
        {"  192.168.250.3\t", 5900, "192.168.250.3:5900"},
        {"\xc2\xa0"
         "10.0.0.1"
         "\xe3\x80\x80",
         5900, "10.0.0.1:5900"},  // no-break and ideographic spaces
        {"8.8.8.8", 5900, "8.8.8.8:5900"},
        {"240.0.0.1", 5900, "240.0.0.1:5900"},
        {"255.255.255.254", 1, "255.255.255.254:1"},
        {"127.0.0.1", 65535, "127.0.0.1:65535"},
        {"::1", 5900, "[::1]:5900"},
        {"fe80::1", 5900, "[fe80::1]:5900"},
        {"FE80:0:0:0:0:0:0:10", 5900, "[fe80::10]:5900"},
        {"::ffff:192.168.250.3", 5900, "[::ffff:192.168.250.3]:5900"},
        {"192.168.250.003", 5900, bad_address},
        {"192.168.250", 5900, bad_address},
        {"192.168.250.3.1", 5900, bad_address},
        {"192.168.250.256", 5900, bad_address},
        {"1234.1.1.1", 5900, bad_address},
        {"192.168.250.3:5900", 5900, bad_address},
        {"hmi.local", 5900, bad_address},
        {"[::1]", 5900, bad_address},
        {"fe80::1%eth0", 5900, bad_address},
        {"10.0.0.0/8", 5900, bad_address},
        {"1::2::3", 5900, bad_address},
        {"12345::1", 5900, bad_address},
        {"", 5900, bad_address},
        {"no address", 0, bad_address},
        {std::string("10.0.0.1\0", 9), 5900, bad_address},
        {"192.168.250.3", 0, bad_target},
        {"0.0.0.0", 5900, bad_target},
        {"255.255.255.255", 5900, bad_target},
        {"224.0.0.1", 5900, bad_target},
        {"239.255.255.250", 5900, bad_target},
        {"::", 5900, bad_target},
        {"ff02::1", 5900, bad_target},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("ip \"" + c.ip + "\" port " + std::to_string(c.port));
        auto target = validate_vnc_target(c.ip, c.port);
        EXPECT_EQ(target ? describe_target(*target) : target.error_message(), c.expected);
    }
}

TEST(VncTarget, TokensAreIndependentVersion4Uuids) {
    auto a = make_uuid_v4(), b = make_uuid_v4();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    for (auto& uuid : {*a, *b}) {
        EXPECT_TRUE(
            std::regex_match(uuid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
            << uuid;
    }
}

}  // namespace
}  // namespace zelmo::vnc
