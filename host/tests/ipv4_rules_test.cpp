#include "base/ipv4_rules.h"
#include "base/utf8_text.h"
#include "network/monitor_address.h"

#include <gtest/gtest.h>

namespace zelmo::network {
namespace {

TEST(Ipv4Rules, StrictDottedDecimal) {
    struct row {
        const char* text;
        bool valid;
    };
    for (auto [text, valid] : std::initializer_list<row>{{"192.168.250.10", true},
                                                         {"0.0.0.0", true},
                                                         {"255.255.255.255", true},
                                                         {"10.0.0.1", true},
                                                         {"192.168.250.010", false},
                                                         {"01.2.3.4", false},
                                                         {"192.168.250", false},
                                                         {"192.168.250.10.1", false},
                                                         {"192.168.250.", false},
                                                         {".192.168.250.1", false},
                                                         {"256.1.1.1", false},
                                                         {"1..2.3", false},
                                                         {"1.2.3.4 ", false},
                                                         {" 1.2.3.4", false},
                                                         {"+1.2.3.4", false},
                                                         {"1.2.3.4/24", false},
                                                         {"1.2.3.4:80", false},
                                                         {"0x1.2.3.4", false},
                                                         {"1234.1.1.1", false},
                                                         {"", false},
                                                         {"::1", false},
                                                         {"plc-1.local", false},
                                                         {"1.2.3.\xd9\xa3", false}}) {
        EXPECT_EQ(parse_strict_ipv4(text).has_value(), valid) << text;
    }
    EXPECT_EQ(format_ipv4(*parse_strict_ipv4("10.0.200.7")), "10.0.200.7");
}

TEST(Ipv4Rules, TrimsEveryUnicodeWhiteSpace) {
    EXPECT_EQ(trim_unicode_space("  192.168.250.10\t\n"), "192.168.250.10");
    // NO-BREAK SPACE, IDEOGRAPHIC SPACE, LINE SEPARATOR around, an EM SPACE inside stays.
    EXPECT_EQ(trim_unicode_space("\xc2\xa0\xe3\x80\x80x\xe2\x80\x83y\xe2\x80\xa8"), "x\xe2\x80\x83y");
    EXPECT_EQ(trim_unicode_space(" \t "), "");
    // A zero-width space is not white space; a broken sequence stops the trim.
    EXPECT_EQ(trim_unicode_space("\xe2\x80\x8b"
                                 "1"),
              "\xe2\x80\x8b"
              "1");
    EXPECT_EQ(trim_unicode_space("1 \xe2\x80"), "1 \xe2\x80");
}

TEST(Ipv4Rules, PrivateRangesOnTheFirstTwoOctets) {
    for (const char* ok : {"10.0.0.1", "10.255.255.255", "127.0.0.1", "172.16.0.1", "172.31.255.255", "192.168.0.1"})
        EXPECT_TRUE(is_private_ipv4(*parse_strict_ipv4(ok))) << ok;
    for (const char* no : {"8.8.8.8", "172.15.0.1", "172.32.0.1", "192.169.0.1", "11.0.0.1", "0.0.0.0", "169.254.1.1"})
        EXPECT_FALSE(is_private_ipv4(*parse_strict_ipv4(no))) << no;
}

TEST(Ipv4Rules, Ipv6TextForms) {
    for (const char* ok : {"::1", "fe80::1", "::", "2001:db8::ffff:1.2.3.4", "1:2:3:4:5:6:7:8"})
        EXPECT_TRUE(is_ipv6_text(ok)) << ok;
    for (const char* no : {"fe80::1%eth0", "[::1]", "1:2:3:4:5:6:7:8:9", "1::2::3", "192.168.0.1", "", "::1 "})
        EXPECT_FALSE(is_ipv6_text(no)) << no;
}

TEST(Ipv4Rules, MonitorAddressRule) {
    struct row {
        std::string text;
        std::string expected;  // the address, or the error text
        bool ok;
    };
    for (const auto& [text, expected, ok] : std::vector<row>{
             {" \t192.168.250.10 ", "192.168.250.10", true},
             {"192.168.250.0", "192.168.250.0", true},
             {"192.168.251.255", "192.168.251.255", true},
             {"\xc2\xa0"
              "192.168.251.3",
              "192.168.251.3", true},
             {"192.168.250.010", "Ugyldig IP-adresse: 192.168.250.010", false},
             {"192.168.250.1.2", "Ugyldig IP-adresse: 192.168.250.1.2", false},
             {" 192.168.250.1. ", "Ugyldig IP-adresse: 192.168.250.1.", false},
             {"plc-1", "Ugyldig IP-adresse: plc-1", false},
             {"", "Ugyldig IP-adresse: ", false},
             {"   ", "Ugyldig IP-adresse: ", false},
             {"192.168.252.1", "IP-adressen 192.168.252.1 er utenfor tillatt område.", false},
             {"10.0.0.1", "IP-adressen 10.0.0.1 er utenfor tillatt område.", false},
         }) {
        auto got = parse_monitor_address(text);
        ASSERT_EQ(got.ok(), ok) << text;
        EXPECT_EQ(ok ? *got : got.error_message(), expected) << text;
    }
}

}  // namespace
}  // namespace zelmo::network
