#pragma once
// The grammar of PLC variable names. A name is split into the parts its read request is built from: member
// identifiers and array indices, in the order they are written. Pure; no I/O.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace zelmo::plc {

inline constexpr std::size_t max_name_bytes = 240;

struct identifier_part {
    std::string_view text;  // a view into the parsed name
};
struct index_part {
    std::uint32_t value;
};
using name_part = std::variant<identifier_part, index_part>;

// Text of the refusal of `name`, which it quotes exactly as received.
std::string invalid_name_text(std::string_view name);

// Splits `name` into its parts, or fails with the invalid-name text. The views in the answer point into `name`.
result<std::vector<name_part>> parse_variable_name(std::string_view name);

}  // namespace zelmo::plc
