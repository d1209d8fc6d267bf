#include "plc/value_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace zelmo::plc {
namespace {

// Writes the shortest round-trip digits of `value` in positional notation. The digits come from the shortest
// scientific form; the fixed form of std::to_chars would print every digit of a large binary value instead
// (1e20 as a float would read 100000002004087734272).
template <class Float>
std::string shortest_fixed(Float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::array<char, 64> buffer;
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (ec != std::errc()) return "NaN";  // cannot happen with this buffer size
    const std::string_view sci(buffer.data(), static_cast<std::size_t>(end - buffer.data()));

    // sci is [-]d[.ddd]e[+-]xx
    const bool negative = sci.front() == '-';
    const std::size_t e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e_pos - (negative ? 1 : 0))) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    std::from_chars(sci.data() + e_pos + (sci[e_pos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

    // The value is 0.digits × 10^(exponent + 1); the decimal point goes after `point` digits.
    const long point = static_cast<long>(exponent) + 1;
    const long count = static_cast<long>(digits.size());
    std::string out = negative ? "-" : "";
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

}  // namespace

std::string format_real(float value) { return shortest_fixed(value); }
std::string format_real(double value) { return shortest_fixed(value); }

std::string upper_hex(std::uint64_t value, int digits) {
    std::array<char, 24> buffer;
    const int n = std::snprintf(buffer.data(), buffer.size(), "%0*llX", digits, static_cast<unsigned long long>(value));
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace zelmo::plc
