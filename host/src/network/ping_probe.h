#pragma once
// One probe of the ping monitor: the system's ping tool (iputils on Linux) run once for one address, and the
// reading of its output.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmo::network {

struct ping_result {
    std::string ip;
    bool reachable = false;
    std::optional<std::uint64_t> response_ms;
    std::uint64_t checked_at_ms = 0;
    std::optional<std::string> error;  // the system's text when the tool could not be started or waited for
};

nlohmann::ordered_json to_json(const ping_result& r);

struct ping_reading {
    bool reachable = false;
    std::optional<std::uint64_t> response_ms;
};

inline constexpr const char* ping_tool = "ping";

// The run of ASCII digits that ends `text`, possibly empty.
std::string_view trailing_digits(std::string_view text);

// Reachable when the tool exited with 0 and its output carries "ttl=" (ASCII letters compared in lower case).
// The time is read from the digits directly before the last "ms" ahead of "ttl=" ("<1ms" reads 0), and
// failing that from iputils' "time=0.045 ms" after it, truncated to whole milliseconds.
ping_reading read_ping_output(int exit_code, std::string_view output);

// The tool's arguments: one IPv4 echo, numeric output, the time-out in (fractional) seconds, the address.
std::vector<std::string> ping_arguments(const std::string& address, std::uint64_t timeout_ms);

// Blocks until the tool has finished; never fails (a tool that cannot be run gives `error`).
ping_result ping_host(const std::string& address, std::uint64_t timeout_ms, const std::string& tool = ping_tool);

}  // namespace zelmo::network
