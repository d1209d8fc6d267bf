// PLC variable names, their Read Tag requests and the reader's address rule.
#include <gtest/gtest.h>

#include <sstream>

#include "base/ipv4_rules.h"
#include "plc/request_path.h"
#include "support/hex_bytes.h"

namespace zelmo::plc {
namespace {

using test::hex;

bytes with_count(const bytes& head_and_path) {
    bytes out = head_and_path;
    out.push_back(0x01);
    out.push_back(0x00);
    return out;
}

std::string invalid(const std::string& name) {
    return "Ugyldig variabelnavn: " + name + ". Bruk for eksempel Motor.Speed eller Values[0].";
}

TEST(PlcReadRequest, GoldenRequests) {
    const struct {
        std::string name;
        std::string request;
    } cases[] = {
        {"Motor.Speed", "4C 08 91 05 4D 6F 74 6F 72 00 91 05 53 70 65 65 64 00 01 00"},
        {"Values[0]", "4C 07 91 06 56 61 6C 75 65 73 2A 00 00 00 00 00 01 00"},
        {"Arr[1,2]", "4C 09 91 03 41 72 72 00 2A 00 01 00 00 00 2A 00 02 00 00 00 01 00"},
        {"Arr[1][2]", "4C 09 91 03 41 72 72 00 2A 00 01 00 00 00 2A 00 02 00 00 00 01 00"},
        {"Arr[3].Field", "4C 0A 91 03 41 72 72 00 2A 00 03 00 00 00 91 05 46 69 65 6C 64 00 01 00"},
        {"_", "4C 02 91 01 5F 00 01 00"},
        {"_x9", "4C 03 91 03 5F 78 39 00 01 00"},
        {"a[01]", "4C 05 91 01 61 00 2A 00 01 00 00 00 01 00"},
        {"a[5]", "4C 05 91 01 61 00 2A 00 05 00 00 00 01 00"},
        {"a[4294967295]", "4C 05 91 01 61 00 2A 00 FF FF FF FF 01 00"},
        {"mOtOr", "4C 04 91 05 6D 4F 74 4F 72 00 01 00"},  // letter case kept as written
    };
    for (const auto& c : cases) {
        auto request = build_read_request(c.name);
        ASSERT_TRUE(request) << c.name << ": " << request.error_message();
        EXPECT_EQ(*request, hex(c.request)) << c.name;
    }
}

TEST(PlcReadRequest, RefusesNamesOutsideTheGrammar) {
    const std::string refused[] = {
        "",     "a..b",  "a.",    ".a",     "a[]",   "a[1,]",   "a[,1]",  "a[ 1]",         "a [1]",
        " a",   "a[-1]", "a[+1]", "a[1",    "a]",    "a[1]b",   "1a",     "a[4294967296]", "a[99999999999]",
        "a.1b", "a-b",   "a[1]]", "a[[1]]", "a[1].", "a[1,,2]", "a[0x1]", "m\xC3\xA6l",    "a\tb",
    };
    for (const auto& name : refused) {
        auto request = build_read_request(name);
        ASSERT_FALSE(request) << name;
        EXPECT_EQ(request.error_message(), invalid(name)) << name;
    }
}

TEST(PlcReadRequest, LengthLimits) {
    const std::string longest(240, 'a');
    auto request = build_read_request(longest);
    ASSERT_TRUE(request);
    ASSERT_EQ(request->size(), 2 + 2 + 240 + 2u);
    EXPECT_EQ((*request)[1], 121);  // 242 path bytes
    EXPECT_EQ((*request)[2], 0x91);
    EXPECT_EQ((*request)[3], 0xF0);
    EXPECT_EQ(build_read_request(longest + "a").error_message(), invalid(longest + "a"));

    auto zeros = [](int n) {
        std::string name = "a[0";
        for (int i = 1; i < n; ++i) name += ",0";
        return name + "]";
    };
    auto at_limit = build_read_request(zeros(84));  // path 4 + 84 × 6 = 508 bytes
    ASSERT_TRUE(at_limit) << at_limit.error_message();
    EXPECT_EQ((*at_limit)[1], 254);
    EXPECT_EQ(at_limit->size(), 2 + 508 + 2u);
    EXPECT_EQ(build_read_request(zeros(85)).error_message(), "Variabelstien er for lang.");  // 514 bytes

    // A name both too long for the path and malformed gets the invalid-name text.
    const std::string malformed = zeros(85).substr(0, zeros(85).size() - 1);
    EXPECT_EQ(build_read_request(malformed).error_message(), invalid(malformed));
}

TEST(PlcReadRequest, ListStopsAtTheFirstBadName) {
    std::vector<std::string> names(12, "Motor.Speed");
    names[9] = "bad name";
    names[11] = "1worse";
    auto requests = build_read_requests(names);
    ASSERT_FALSE(requests);
    EXPECT_EQ(requests.error_message(), invalid("bad name"));

    auto twice = build_read_requests({"X", "X", "Values[0]"});
    ASSERT_TRUE(twice);
    ASSERT_EQ(twice->size(), 3u);
    EXPECT_EQ((*twice)[0], (*twice)[1]);
    EXPECT_EQ((*twice)[2], hex("4C 07 91 06 56 61 6C 75 65 73 2A 00 00 00 00 00 01 00"));
}

TEST(PlcAddressRule, DottedQuadAndPrivateRanges) {
    const struct {
        std::string text;
        bool dotted_quad;
        bool is_private;
    } cases[] = {
        {"192.168.250.10", true, true},    {" 192.168.250.10", false, false}, {"192.168.250.10 ", false, false},
        {"192.168.250.010", false, false}, {"192.168.250", false, false},     {"192.168.250.", false, false},
        {"1.2.3.4.5", false, false},       {"256.1.1.1", false, false},       {"+1.2.3.4", false, false},
        {"1..2.3", false, false},          {"0.0.0.0", true, false},          {"172.15.0.1", true, false},
        {"172.32.0.1", true, false},       {"192.169.0.1", true, false},      {"11.0.0.1", true, false},
        {"172.16.0.1", true, true},        {"172.31.255.255", true, true},    {"127.0.0.1", true, true},
        {"10.255.255.255", true, true},    {"1000.1.1.1", false, false},      {"::1", false, false},
    };
    for (const auto& c : cases) {
        auto parsed = parse_strict_ipv4(c.text);
        EXPECT_EQ(parsed.has_value(), c.dotted_quad) << c.text;
        if (parsed) EXPECT_EQ(is_private_ipv4(*parsed), c.is_private) << c.text;
    }
}

}  // namespace
}  // namespace zelmo::plc
