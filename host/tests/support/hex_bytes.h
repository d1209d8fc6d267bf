#pragma once
// Byte strings written as blank-separated hex pairs ("6F 00 18 00"), for golden frame tables.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace zelmo::test {

inline std::vector<std::uint8_t> hex(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::uint8_t> out;
    std::string token;
    while (in >> token) out.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    return out;
}

}  // namespace zelmo::test
