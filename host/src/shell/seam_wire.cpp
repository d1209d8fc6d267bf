#include "shell/seam_wire.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/command_args.h"

namespace zelmo::shell {

using json = nlohmann::ordered_json;

bounded_json parse_bounded_json(std::string_view text) {
    bounded_json out;
    // The JSON reader takes a zero byte for the end of the text and would accept whatever follows it.
    if (text.find('\0') != std::string_view::npos) {
        out.malformed = true;
        return out;
    }
    // The reader itself keeps its levels on the heap; what is cut off here is every later walk over the value
    // (copies, dumps, argument readers), which recurses once per level.
    std::vector<std::vector<std::string>> names;  // member names seen, per open object level
    std::vector<std::string> path;                // the member names leading to the current level
    auto check = [&](int depth, json::parse_event_t event, json& parsed) {
        const auto level = static_cast<std::size_t>(depth);
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            if (level >= max_message_depth) {
                out.too_deep = true;
                return false;
            }
            names.resize(level + 1);
            path.resize(level);
            names[level].clear();
            return true;
        case json::parse_event_t::key: {
            if (level > max_message_depth || out.repeated) return true;
            auto& seen = names[level - 1];
            const auto& name = parsed.get_ref<const std::string&>();
            path.resize(level);
            path[level - 1] = name;
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
                std::string where;
                for (const auto& part : path) where += (where.empty() ? "" : ".") + part;
                out.repeated = where;
            } else {
                seen.push_back(name);
            }
            return true;
        }
        default: return true;
        }
    };
    out.value = json::parse(text.begin(), text.end(), check, false);
    out.malformed = out.value.is_discarded();
    return out;
}

namespace {

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The value of the four hex digits at text[at], or nothing when they are not there.
std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size() || !std::all_of(text.begin() + at, text.begin() + at + 4, is_hex)) return std::nullopt;
    return static_cast<unsigned>(std::stoul(std::string(text.substr(at, 4)), nullptr, 16));
}

// The text with each escape of half a surrogate pair that has no other half ("\ud83d" alone) replaced by
// "\ufffd"; nothing when there is none. Only escapes inside strings are looked at.
std::optional<std::string> without_lone_surrogates(std::string_view text) {
    std::string out;
    bool replaced = false;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!in_string || c != '\\' || i + 1 >= text.size()) {
            if (c == '"') in_string = !in_string;
            out.push_back(c);
            continue;
        }
        auto unit = text[i + 1] == 'u' ? hex4(text, i + 2) : std::nullopt;
        if (!unit || *unit < 0xD800 || *unit > 0xDFFF) {
            out.append(text.substr(i, 2));  // any other escape, \" and \\ included
            ++i;
            continue;
        }
        const bool high = *unit <= 0xDBFF;
        auto next = high && i + 8 <= text.size() && text.substr(i + 6, 2) == "\\u" ? hex4(text, i + 8) : std::nullopt;
        if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
            out.append(text.substr(i, 12));  // a whole pair
            i += 11;
        } else {
            out.append("\\ufffd");
            replaced = true;
            i += 5;
        }
    }
    if (!replaced) return std::nullopt;
    return out;
}

// "args.credentials.email" -> the refusal naming the argument the page sent it in.
std::string repeated_member_text(const std::string& command, const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        auto dot = path.find('.', start);
        parts.push_back(path.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (parts.size() >= 2 && parts[0] == "args") {
        if (parts.size() == 2) return invalid_argument_text(command, parts[1], "argumentet finnes mer enn én gang");
        return invalid_argument_text(command, parts[1], "medlemmet " + parts.back() + " finnes mer enn én gang");
    }
    return "Meldingen har medlemmet «" + path + "» mer enn én gang.";
}

}  // namespace

std::string too_deep_text() {
    return "Meldingen er nestet for dypt (mer enn " + std::to_string(max_message_depth) + " nivåer).";
}

std::string too_large_text() {
    return "Meldingen er for stor (mer enn " + std::to_string(max_call_bytes / (1024 * 1024)) + " MB).";
}

std::optional<std::uint64_t> call_id_at_start(std::string_view start) {
    std::size_t i = 0;
    auto space = [&] {
        return i < start.size() && std::string_view(" \t\r\n").find(start[i]) != std::string_view::npos;
    };
    auto skip_space = [&] {
        while (space()) ++i;
    };
    auto take = [&](std::string_view word) {
        skip_space();
        if (start.substr(i, word.size()) != word) return false;
        i += word.size();
        return true;
    };
    if (!take("{") || !take("\"id\"") || !take(":")) return std::nullopt;
    skip_space();
    std::uint64_t id = 0;
    std::size_t digits = 0;
    for (; i < start.size() && std::isdigit(static_cast<unsigned char>(start[i])); ++i, ++digits) {
        if (digits == 19) return std::nullopt;  // past what the page's counter reaches; no overflow
        id = id * 10 + static_cast<std::uint64_t>(start[i] - '0');
    }
    if (digits == 0 || i >= start.size() || (start[i] != ',' && start[i] != '}' && !space())) return std::nullopt;
    return id;
}

seam_call too_large_call(std::string_view start) {
    seam_call call;
    call.id = call_id_at_start(start);
    call.args = json::object();
    call.refusal = too_large_text();
    return call;
}

std::optional<seam_call> read_seam_call(std::string_view text) {
    auto parsed = parse_bounded_json(text);
    if (parsed.malformed) {
        if (auto repaired = without_lone_surrogates(text)) parsed = parse_bounded_json(*repaired);
    }
    json& message = parsed.value;
    if (parsed.malformed || !message.is_object()) return std::nullopt;
    auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) return std::nullopt;
    seam_call call;
    if (auto id = message.find("id"); id != message.end()) {
        if (!id->is_number_unsigned()) return std::nullopt;
        call.id = id->get<std::uint64_t>();
    }
    call.name = cmd->get<std::string>();
    if (parsed.too_deep)
        call.refusal = too_deep_text();
    else if (parsed.repeated)
        call.refusal = repeated_member_text(call.name, *parsed.repeated);
    auto args = message.find("args");
    call.args = args != message.end() ? std::move(*args) : json::object();
    return call;
}

std::string seam_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string encode_reply(std::uint64_t id, result<json> outcome) {
    json reply = outcome.ok() ? json{{"id", id}, {"ok", true}, {"value", std::move(outcome).value()}}
                              : json{{"id", id}, {"ok", false}, {"error", outcome.error_message()}};
    return seam_text(reply);
}

std::string encode_event(std::string_view event, const json& payload) {
    return seam_text(json{{"event", std::string(event)}, {"payload", payload}});
}

reply_fn reply_channel(std::optional<std::uint64_t> id, std::function<void(std::string)> send) {
    if (!id) return [](result<json>) {};
    return [id = *id, send = std::move(send)](result<json> outcome) { send(encode_reply(id, std::move(outcome))); };
}

}  // namespace zelmo::shell
