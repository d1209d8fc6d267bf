#pragma once
// The strict reader of a host command's arguments. Arguments are read one at a time, in the command's order;
// the first one that is missing or of the wrong type stops the reading, and every later read returns a default
// without looking at the arguments. The dispatcher checks failed() before it runs a body, so a body never sees
// a value that did not pass.
//
// Numbers must be written as whole numbers (no fraction part, no exponent) within the type's range; "1.0", "1e3",
// -1 and texts of numbers are refused. An arguments value that is not an object fails the first keyed argument as
// missing.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmo {

class command_args {
public:
    command_args(const nlohmann::ordered_json& args, std::string_view command) : args_(args), command_(command) {}

    std::string text(std::string_view key);
    bool boolean(std::string_view key);
    std::uint8_t u8(std::string_view key);
    std::uint16_t u16(std::string_view key);
    std::uint32_t u32(std::string_view key);
    std::uint64_t u64(std::string_view key);
    std::optional<std::uint64_t> optional_u64(std::string_view key);  // absent or null: no value
    std::vector<std::string> text_list(std::string_view key);
    std::vector<std::uint16_t> u16_list(std::string_view key);
    // Two texts, given as an object with exactly those members (others are skipped) or as a list of two.
    std::pair<std::string, std::string> text_pair(std::string_view key, std::string_view first,
                                                  std::string_view second);

    bool failed() const { return failure_.has_value(); }
    // The invalid-arguments text of the first failing argument; names the key, the command and the reason.
    const std::string& failure() const { return *failure_; }

private:
    // The value under `key`, or null after an earlier failure or when the key is missing (then failed() is set).
    const nlohmann::ordered_json* find(std::string_view key);
    void fail(std::string_view key, const std::string& reason);
    template <class T>
    T whole(std::string_view key);

    const nlohmann::ordered_json& args_;
    std::string_view command_;
    std::optional<std::string> failure_;
};

// "Ugyldig argument «port» for kommandoen check_network_port: …"
std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view reason);

}  // namespace zelmo
