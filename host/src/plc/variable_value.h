#pragma once
// One variable's outcome of a PLC read, as the page receives it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zelmo::plc {

struct variable_value {
    std::string name;                      // exactly as the page sent it
    std::optional<std::string> data_type;  // set together with `value` on success
    std::optional<std::string> value;
    std::uint64_t read_at_ms = 0;      // wall clock, ms since 1970-01-01 UTC
    std::optional<std::string> error;  // set on failure instead of the pair above
};

// {name, dataType, value, readAtMs, error}; every key present, null where unset.
nlohmann::ordered_json to_json(const variable_value& v);

}  // namespace zelmo::plc
