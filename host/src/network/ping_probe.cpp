#include "network/ping_probe.h"

#include <charconv>
#include <chrono>

#include "base/wall_clock.h"
#include "network/process_runner.h"

namespace zelmo::network {
namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::uint64_t> digits_value(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The reply time as the tool writes it ahead of the TTL: "time=12ms", "time<1ms", "tid=7ms".
std::optional<std::uint64_t> time_before_ttl(std::string_view head) {
    if (head.find("<1ms") != std::string_view::npos) return 0;
    auto ms = head.rfind("ms");
    if (ms == std::string_view::npos) return std::nullopt;
    return digits_value(trailing_digits(head.substr(0, ms)));
}

// iputils writes the time after the TTL with a fraction and a blank: "ttl=64 time=0.045 ms".
std::optional<std::uint64_t> time_after_ttl(std::string_view tail) {
    auto at = tail.find("time=");
    if (at == std::string_view::npos) return std::nullopt;
    auto rest = tail.substr(at + 5);
    std::size_t whole = 0;
    while (whole < rest.size() && is_digit(rest[whole])) ++whole;
    std::size_t end = whole;
    if (end < rest.size() && rest[end] == '.') {
        ++end;
        while (end < rest.size() && is_digit(rest[end])) ++end;
    }
    auto unit = rest.substr(end);
    if (unit.starts_with(" ")) unit.remove_prefix(1);
    if (!unit.starts_with("ms")) return std::nullopt;
    return digits_value(rest.substr(0, whole));
}

}  // namespace

nlohmann::ordered_json to_json(const ping_result& r) {
    return {{"ip", r.ip},
            {"reachable", r.reachable},
            {"responseMs", r.response_ms ? nlohmann::ordered_json(*r.response_ms) : nlohmann::ordered_json(nullptr)},
            {"checkedAtMs", r.checked_at_ms},
            {"error", r.error ? nlohmann::ordered_json(*r.error) : nlohmann::ordered_json(nullptr)}};
}

std::string_view trailing_digits(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && is_digit(text[start - 1])) --start;
    return text.substr(start);
}

ping_reading read_ping_output(int exit_code, std::string_view output) {
    if (exit_code != 0) return {};
    // Only ASCII markers are looked for, so bytes that are not valid UTF-8 can be left as they are: they never
    // form or break an ASCII marker.
    const std::string text = ascii_lower(output);
    auto ttl = text.find("ttl=");
    if (ttl == std::string::npos) return {};
    std::string_view view(text);
    auto time = time_before_ttl(view.substr(0, ttl));
    if (!time) time = time_after_ttl(view.substr(ttl));
    return {true, time};
}

std::vector<std::string> ping_arguments(const std::string& address, std::uint64_t timeout_ms) {
    std::string fraction = std::to_string(timeout_ms % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    std::string seconds = std::to_string(timeout_ms / 1000) + "." + fraction;
    return {"-4", "-n", "-c", "1", "-W", seconds, address};
}

ping_result ping_host(const std::string& address, std::uint64_t timeout_ms, const std::string& tool) {
    auto args = ping_arguments(address, timeout_ms);
    ping_result out;
    out.ip = address;
    out.checked_at_ms = wall_clock_ms();
    // The C locale keeps the tool's reply line in the form read_ping_output knows.
    auto ran = run_process(tool, args, {"LC_ALL=C"});
    if (!ran) {
        out.error = ran.error_message();
        return out;
    }
    auto reading = read_ping_output(ran->exit_code, ran->out);
    out.reachable = reading.reachable;
    out.response_ms = reading.response_ms;
    return out;
}

}  // namespace zelmo::network
