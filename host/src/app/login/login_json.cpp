#include "app/login/login_json.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "base/utf8_text.h"

namespace zelmo::login {

using json = nlohmann::ordered_json;

std::optional<std::string> write_login_json(const login_credentials& credentials) {
    try {
        return json{{"email", credentials.email}, {"password", credentials.password}}.dump();
    } catch (const json::type_error&) {
        return std::nullopt;  // not valid UTF-8
    }
}

std::optional<login_credentials> read_login_json(std::string_view text) {
    // The parsed object keeps one value per name, so repeated members are counted while parsing.
    int email_count = 0, password_count = 0;
    auto count_top_level_keys = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1) {
            const auto& name = parsed.get_ref<const std::string&>();
            if (name == "email")
                ++email_count;
            else if (name == "password")
                ++password_count;
        }
        return true;
    };
    // The JSON reader stops at a zero byte as if the text ended there; the whole stored length must be JSON.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    json value;
    try {
        value = json::parse(text.begin(), text.end(), count_top_level_keys, true, false);
    } catch (const json::exception&) {
        return std::nullopt;
    }
    if (value.is_array()) {
        if (value.size() != 2 || !value[0].is_string() || !value[1].is_string()) return std::nullopt;
        return login_credentials{value[0].get<std::string>(), value[1].get<std::string>()};
    }
    if (!value.is_object() || email_count != 1 || password_count != 1) return std::nullopt;
    const json& email = value["email"];
    const json& password = value["password"];
    if (!email.is_string() || !password.is_string()) return std::nullopt;
    return login_credentials{email.get<std::string>(), password.get<std::string>()};
}

namespace {

void put_unit(std::string& out, std::uint16_t unit) {
    out.push_back(static_cast<char>(unit & 0xff));
    out.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

std::optional<std::string> utf8_to_utf16le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        auto cp = next_code_point(utf8, i);
        if (!cp) return std::nullopt;
        if (*cp < 0x10000) {
            put_unit(out, static_cast<std::uint16_t>(*cp));
        } else {
            char32_t above = *cp - 0x10000;
            put_unit(out, static_cast<std::uint16_t>(0xd800 | (above >> 10)));
            put_unit(out, static_cast<std::uint16_t>(0xdc00 | (above & 0x3ff)));
        }
    }
    return out;
}

std::optional<std::string> utf16le_to_utf8(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    auto unit_at = [&](std::size_t i) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    const std::size_t units = bytes.size() / 2;
    std::string out;
    out.reserve(units * 3);
    for (std::size_t i = 0; i < units; ++i) {
        char32_t u = unit_at(i);
        if (u >= 0xdc00 && u <= 0xdfff) return std::nullopt;  // a low surrogate without its high half
        if (u >= 0xd800 && u <= 0xdbff) {
            if (i + 1 >= units) return std::nullopt;
            char32_t low = unit_at(i + 1);
            if (low < 0xdc00 || low > 0xdfff) return std::nullopt;
            u = 0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00);
            ++i;
        }
        append_utf8(out, u);
    }
    return out;
}

}  // namespace zelmo::login
