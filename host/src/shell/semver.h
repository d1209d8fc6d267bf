#pragma once
// Semantic versions (major.minor.patch[-pre][+build]) and their precedence order.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelmo::shell {

struct semver {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::string pre;    // pre-release identifiers, dot-separated; empty for a release
    std::string build;  // build metadata

    static std::optional<semver> parse(std::string_view text);
    std::string to_string() const;
};

// Precedence: numbers first, then a release above any pre-release of it, then the pre-release identifiers;
// the build part breaks remaining ties so that distinct versions never compare equal.
std::strong_ordering compare(const semver& a, const semver& b);
inline bool operator<(const semver& a, const semver& b) { return compare(a, b) < 0; }
inline bool operator>(const semver& a, const semver& b) { return compare(a, b) > 0; }
inline bool operator==(const semver& a, const semver& b) { return compare(a, b) == 0; }

}  // namespace zelmo::shell
