#include "plc/names.h"

#include <limits>

namespace zelmo::plc {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool starts_identifier(char c) { return is_ascii_letter(c) || c == '_'; }
bool continues_identifier(char c) { return starts_identifier(c) || is_digit(c); }

}  // namespace

std::string invalid_name_text(std::string_view name) {
    return "Ugyldig variabelnavn: " + std::string(name) + ". Bruk for eksempel Motor.Speed eller Values[0].";
}

result<std::vector<name_part>> parse_variable_name(std::string_view name) {
    auto refuse = [&] { return fail(invalid_name_text(name)); };
    if (name.empty() || name.size() > max_name_bytes) return refuse();
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return refuse();
    }

    std::vector<name_part> parts;
    std::size_t pos = 0;
    const std::size_t end = name.size();
    for (;;) {
        if (pos >= end || !starts_identifier(name[pos])) return refuse();
        const std::size_t id_start = pos;
        while (pos < end && continues_identifier(name[pos])) ++pos;
        parts.emplace_back(identifier_part{name.substr(id_start, pos - id_start)});

        while (pos < end && name[pos] == '[') {
            ++pos;
            for (;;) {
                if (pos >= end || !is_digit(name[pos])) return refuse();
                std::uint64_t value = 0;
                while (pos < end && is_digit(name[pos])) {
                    value = value * 10 + static_cast<std::uint64_t>(name[pos] - '0');
                    if (value > std::numeric_limits<std::uint32_t>::max()) return refuse();
                    ++pos;
                }
                parts.emplace_back(index_part{static_cast<std::uint32_t>(value)});
                if (pos >= end) return refuse();
                if (name[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (name[pos] == ']') {
                    ++pos;
                    break;
                }
                return refuse();
            }
        }

        if (pos == end) return parts;
        if (name[pos] != '.' || pos + 1 == end) return refuse();
        ++pos;
    }
}

}  // namespace zelmo::plc
