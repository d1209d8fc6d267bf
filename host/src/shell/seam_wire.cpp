#include "shell/seam_wire.h"

#include <algorithm>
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

std::optional<seam_call> read_seam_call(std::string_view text) {
    auto parsed = parse_bounded_json(text);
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

std::string encode_reply(std::uint64_t id, result<json> outcome) {
    json reply = outcome.ok() ? json{{"id", id}, {"ok", true}, {"value", std::move(outcome).value()}}
                              : json{{"id", id}, {"ok", false}, {"error", outcome.error_message()}};
    return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string encode_event(std::string_view event, const json& payload) {
    return json{{"event", std::string(event)}, {"payload", payload}}.dump(-1, ' ', false,
                                                                          json::error_handler_t::replace);
}

reply_fn reply_channel(std::optional<std::uint64_t> id, std::function<void(std::string)> send) {
    if (!id) return [](result<json>) {};
    return [id = *id, send = std::move(send)](result<json> outcome) { send(encode_reply(id, std::move(outcome))); };
}

}  // namespace zelmo::shell
