#pragma once
// Reading the JSON arguments of a shell-service call: a missing or null optional key has no value; a key of the
// wrong type fails the call with a text that names it.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/result.h"

namespace zelmo::shell {

inline result<std::optional<std::string>> optional_text(const nlohmann::ordered_json& args, const char* key) {
    if (!args.is_object() || !args.contains(key) || args[key].is_null()) return std::optional<std::string>{};
    if (!args[key].is_string()) return fail(std::string("invalid args `") + key + "`: expected a string");
    return std::optional<std::string>(args[key].get<std::string>());
}

inline result<std::string> required_text(const nlohmann::ordered_json& args, const char* key) {
    auto v = optional_text(args, key);
    if (!v) return fail(v.error_message());
    if (!*v) return fail(std::string("missing required key ") + key);
    return std::move(**v);
}

}  // namespace zelmo::shell
