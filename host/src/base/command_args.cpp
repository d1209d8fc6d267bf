#include "base/command_args.h"

#include <limits>

namespace zelmo {

using json = nlohmann::ordered_json;

namespace {

constexpr std::size_t max_quoted_text = 40;  // longer texts are described, not quoted

std::string describe(const json& value) {
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case json::value_t::string: {
        const auto& s = value.get_ref<const std::string&>();
        if (s.size() > max_quoted_text) return "en tekst";
        return "teksten " + value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "tallet " + value.dump();
    case json::value_t::array: return "en liste";
    case json::value_t::object: return "et objekt";
    default: return "en verdi av ukjent type";
    }
}

std::string mismatch(const json& found, std::string_view expected) {
    return "fant " + describe(found) + ", ventet " + std::string(expected);
}

template <class T>
std::string whole_number_expectation() {
    return "et heltall fra 0 til " + std::to_string(std::numeric_limits<T>::max());
}

// A whole number within T's range; JSON numbers with a fraction part or exponent are floats and never pass.
template <class T>
std::optional<T> whole_number(const json& value) {
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n <= std::numeric_limits<T>::max()) return static_cast<T>(n);
    } else if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();  // "-0" reads as the integer 0
        if (n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<T>::max()) return static_cast<T>(n);
    }
    return std::nullopt;
}

std::string reason_for_list_element(std::size_t index, const json& element, std::string_view expected) {
    return "element nr. " + std::to_string(index) + " i listen: " + mismatch(element, expected);
}

}  // namespace

std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view reason) {
    return "Ugyldig argument «" + std::string(key) + "» for kommandoen " + std::string(command) + ": " +
           std::string(reason) + ".";
}

void command_args::fail(std::string_view key, const std::string& reason) {
    if (!failure_) failure_ = invalid_argument_text(command_, key, reason);
}

const json* command_args::find(std::string_view key) {
    if (failure_) return nullptr;
    if (args_.is_object()) {
        auto it = args_.find(key);
        if (it != args_.end()) return &*it;
    }
    fail(key, "nøkkelen mangler");
    return nullptr;
}

std::string command_args::text(std::string_view key) {
    const json* v = find(key);
    if (!v) return {};
    if (!v->is_string()) {
        fail(key, mismatch(*v, "en tekst"));
        return {};
    }
    return v->get<std::string>();
}

bool command_args::boolean(std::string_view key) {
    const json* v = find(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        fail(key, mismatch(*v, "true eller false"));
        return false;
    }
    return v->get<bool>();
}

template <class T>
T command_args::whole(std::string_view key) {
    const json* v = find(key);
    if (!v) return 0;
    if (auto n = whole_number<T>(*v)) return *n;
    fail(key, mismatch(*v, whole_number_expectation<T>()));
    return 0;
}

std::uint8_t command_args::u8(std::string_view key) { return whole<std::uint8_t>(key); }
std::uint16_t command_args::u16(std::string_view key) { return whole<std::uint16_t>(key); }
std::uint32_t command_args::u32(std::string_view key) { return whole<std::uint32_t>(key); }
std::uint64_t command_args::u64(std::string_view key) { return whole<std::uint64_t>(key); }

std::optional<std::uint64_t> command_args::optional_u64(std::string_view key) {
    if (failure_ || !args_.is_object()) return std::nullopt;
    auto it = args_.find(key);
    if (it == args_.end() || it->is_null()) return std::nullopt;
    if (auto n = whole_number<std::uint64_t>(*it)) return n;
    fail(key, mismatch(*it, whole_number_expectation<std::uint64_t>() + " eller null"));
    return std::nullopt;
}

std::vector<std::string> command_args::text_list(std::string_view key) {
    const json* v = find(key);
    if (!v) return {};
    if (!v->is_array()) {
        fail(key, mismatch(*v, "en liste med tekster"));
        return {};
    }
    std::vector<std::string> out;
    out.reserve(v->size());
    for (std::size_t i = 0; i < v->size(); ++i) {
        const json& e = (*v)[i];
        if (!e.is_string()) {
            fail(key, reason_for_list_element(i + 1, e, "en tekst"));
            return {};
        }
        out.push_back(e.get<std::string>());
    }
    return out;
}

std::vector<std::uint16_t> command_args::u16_list(std::string_view key) {
    const json* v = find(key);
    if (!v) return {};
    if (!v->is_array()) {
        fail(key, mismatch(*v, "en liste med " + whole_number_expectation<std::uint16_t>().substr(3)));
        return {};
    }
    std::vector<std::uint16_t> out;
    out.reserve(v->size());
    for (std::size_t i = 0; i < v->size(); ++i) {
        auto n = whole_number<std::uint16_t>((*v)[i]);
        if (!n) {
            fail(key, reason_for_list_element(i + 1, (*v)[i], whole_number_expectation<std::uint16_t>()));
            return {};
        }
        out.push_back(*n);
    }
    return out;
}

std::pair<std::string, std::string> command_args::text_pair(std::string_view key, std::string_view first,
                                                            std::string_view second) {
    const std::string expected =
        "et objekt med " + std::string(first) + " og " + std::string(second) + ", eller en liste med to tekster";
    const json* v = find(key);
    if (!v) return {};
    if (v->is_array()) {
        if (v->size() != 2) {
            fail(key, "fant en liste med " + std::to_string(v->size()) + " elementer, ventet " + expected);
            return {};
        }
        for (std::size_t i = 0; i < 2; ++i) {
            if (!(*v)[i].is_string()) {
                fail(key, reason_for_list_element(i + 1, (*v)[i], "en tekst"));
                return {};
            }
        }
        return {(*v)[0].get<std::string>(), (*v)[1].get<std::string>()};
    }
    if (!v->is_object()) {
        fail(key, mismatch(*v, expected));
        return {};
    }
    std::pair<std::string, std::string> out;
    for (auto [member, target] : {std::pair{first, &out.first}, std::pair{second, &out.second}}) {
        auto it = v->find(member);
        if (it == v->end()) {
            fail(key, "medlemmet " + std::string(member) + " mangler");
            return {};
        }
        if (!it->is_string()) {
            fail(key, "medlemmet " + std::string(member) + ": " + mismatch(*it, "en tekst"));
            return {};
        }
        *target = it->get<std::string>();
    }
    return out;
}

}  // namespace zelmo
