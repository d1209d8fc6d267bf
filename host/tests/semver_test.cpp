#include "shell/semver.h"

#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

TEST(Semver, OrdersByPrecedence) {
    const char* ascending[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                               "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                               "1.8.0",        "1.9.0",         "1.10.0",           "2.0.0"};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        auto a = semver::parse(ascending[i]), b = semver::parse(ascending[i + 1]);
        ASSERT_TRUE(a && b) << ascending[i];
        EXPECT_TRUE(*a < *b) << ascending[i] << " < " << ascending[i + 1];
    }
    EXPECT_TRUE(*semver::parse("1.8.0") == *semver::parse("1.8.0"));
}

TEST(Semver, RefusesMalformedVersions) {
    for (const char* bad :
         {"1", "1.2", "1.2.3.4", "v1.2.3", "1.02.3", "1.2.3-", "1.2.3-a..b", "1.2.3+", " 1.2.3", "1.2.3-01"})
        EXPECT_FALSE(semver::parse(bad)) << bad;
    auto v = semver::parse("1.2.3-rc.1+build.5");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->to_string(), "1.2.3-rc.1+build.5");
}

}  // namespace
}  // namespace zelmo::shell
