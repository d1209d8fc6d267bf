#include "plc/value_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zelmo::plc {
namespace {

template <class Float>
std::string shortest_fixed(Float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The largest double in fixed notation has 309 integer digits; the smallest subnormal needs 327 characters.
    std::array<char, 400> buffer;
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (ec != std::errc()) return "NaN";  // cannot happen with this buffer size
    return std::string(buffer.data(), end);
}

}  // namespace

std::string format_real(float value) { return shortest_fixed(value); }
std::string format_real(double value) { return shortest_fixed(value); }

bool is_valid_utf8(std::string_view raw) {
    std::size_t i = 0;
    const std::size_t n = raw.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(raw[k]); };
    auto continuation = [&](std::size_t k) { return k < n && (byte(k) & 0xC0) == 0x80; };
    while (i < n) {
        const unsigned char b = byte(i);
        if (b < 0x80) {
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (!continuation(i + 1)) return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (!continuation(i + 1) || !continuation(i + 2)) return false;
            const unsigned char b1 = byte(i + 1);
            if (b == 0xE0 && b1 < 0xA0) return false;  // overlong
            if (b == 0xED && b1 > 0x9F) return false;  // surrogate
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return false;
            const unsigned char b1 = byte(i + 1);
            if (b == 0xF0 && b1 < 0x90) return false;  // overlong
            if (b == 0xF4 && b1 > 0x8F) return false;  // above U+10FFFF
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

std::string upper_hex(std::uint64_t value, int digits) {
    std::array<char, 24> buffer;
    const int n = std::snprintf(buffer.data(), buffer.size(), "%0*llX", digits, static_cast<unsigned long long>(value));
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace zelmo::plc
