#pragma once
// Text forms of PLC values as the page shows them. Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelmo::plc {

// Shortest text that reads back to exactly the same value, in positional notation (never an exponent);
// "NaN", "inf" and "-inf" for the special values, "-0" for negative zero.
std::string format_real(float value);
std::string format_real(double value);

// Upper-case hexadecimal with at least `digits` digits.
std::string upper_hex(std::uint64_t value, int digits);

}  // namespace zelmo::plc
