// An EtherNet/IP peer that stands in for a PLC in end-to-end tests: it answers RegisterSession and Read Tag
// requests from a JSON table of variables, through the scripted responder of the host tests.
//
// Usage: enip_responder ADDRESS TABLE.json [--port N]
//   ADDRESS   the IPv4 address to listen on (inside the test network, for example 192.168.250.10)
//   --port N  the TCP port; default 44818, the port the program reads; 0 lets the system choose
// Prints "listening on ADDRESS:PORT" once it accepts connections, then {"read": NAME} for each Read Tag it answers;
// ends when its standard input closes or on SIGTERM/SIGINT. A table it cannot use ends it with status 2.
//
// The table:
//   {
//     "delayMs": 0,                                         optional, before every Read Tag reply
//     "variables": {
//       "Motor.Speed": {"type": "REAL", "value": 12.5},
//       "Counter":     {"type": "DINT", "values": [1, 2, 3]},   one per read of this name, in turn, then again
//       "Secret":      {"status": 15, "additionalStatus": [0, 0]},   a CIP error status (additional bytes optional)
//       "Slow":        {"type": "BOOL", "value": true, "delayMs": 1500}
//     }
//   }
// Types: BOOL (true/false), SINT INT DINT LINT USINT UINT UDINT ULINT BYTE WORD DWORD LWORD (integers), REAL LREAL
// (numbers), STRING (text). A name that is not in the table gets CIP status 0x05, as from a PLC.
#include <bit>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/enip_responder.h"

namespace {

using zelmo::test::byte_string;
using zelmo::test::cip_status;
using zelmo::test::cip_value;
using zelmo::test::enip_reply_plan;
using zelmo::test::rr_reply_data;
using json = nlohmann::json;

struct type_info {
    const char* name;
    std::uint8_t code;
    int size;  // bytes of an integer or real; 0 for BOOL and STRING
    enum { boolean, signed_int, unsigned_int, real, text } kind;
};

constexpr type_info types[] = {
    {"BOOL", 0xC1, 0, type_info::boolean},       {"SINT", 0xC2, 1, type_info::signed_int},
    {"INT", 0xC3, 2, type_info::signed_int},     {"DINT", 0xC4, 4, type_info::signed_int},
    {"LINT", 0xC5, 8, type_info::signed_int},    {"USINT", 0xC6, 1, type_info::unsigned_int},
    {"UINT", 0xC7, 2, type_info::unsigned_int},  {"UDINT", 0xC8, 4, type_info::unsigned_int},
    {"ULINT", 0xC9, 8, type_info::unsigned_int}, {"REAL", 0xCA, 4, type_info::real},
    {"LREAL", 0xCB, 8, type_info::real},         {"STRING", 0xD0, 0, type_info::text},
    {"BYTE", 0xD1, 1, type_info::unsigned_int},  {"WORD", 0xD2, 2, type_info::unsigned_int},
    {"DWORD", 0xD3, 4, type_info::unsigned_int}, {"LWORD", 0xD4, 8, type_info::unsigned_int},
};

byte_string little_endian(std::uint64_t v, int size) {
    byte_string out;
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

// The bytes of one value of `type`, checked against the type's range.
byte_string encode(const type_info& type, const json& value) {
    switch (type.kind) {
    case type_info::boolean:
        if (!value.is_boolean()) throw std::invalid_argument("expected true or false");
        return {static_cast<std::uint8_t>(value.get<bool>() ? 1 : 0), 0x00};
    case type_info::text: {
        if (!value.is_string()) throw std::invalid_argument("expected a text");
        const auto text = value.get<std::string>();
        if (text.size() > 0xFFFF) throw std::invalid_argument("text too long");
        auto out = little_endian(text.size(), 2);
        out.insert(out.end(), text.begin(), text.end());
        return out;
    }
    case type_info::real:
        if (!value.is_number()) throw std::invalid_argument("expected a number");
        if (type.size == 4) return little_endian(std::bit_cast<std::uint32_t>(value.get<float>()), 4);
        return little_endian(std::bit_cast<std::uint64_t>(value.get<double>()), 8);
    case type_info::signed_int: {
        if (!value.is_number_integer()) throw std::invalid_argument("expected a whole number");
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
            throw std::invalid_argument("out of range");
        const auto v = value.get<std::int64_t>();
        const int bits = 8 * type.size;
        if (bits < 64 && (v < -(std::int64_t{1} << (bits - 1)) || v >= (std::int64_t{1} << (bits - 1))))
            throw std::invalid_argument("out of range");
        return little_endian(static_cast<std::uint64_t>(v), type.size);
    }
    case type_info::unsigned_int: {
        if (!value.is_number_unsigned()) throw std::invalid_argument("expected a whole number from 0");
        const auto v = value.get<std::uint64_t>();
        if (type.size < 8 && v >= (std::uint64_t{1} << (8 * type.size))) throw std::invalid_argument("out of range");
        return little_endian(v, type.size);
    }
    }
    throw std::invalid_argument("unknown type");
}

struct variable {
    std::vector<byte_string> replies;  // CIP replies, one per read in turn
    std::size_t reads = 0;
    std::chrono::milliseconds delay{0};
};

std::map<std::string, variable> read_table(const json& table, std::chrono::milliseconds& default_delay) {
    if (!table.is_object() || !table.contains("variables") || !table["variables"].is_object())
        throw std::invalid_argument("the table needs an object \"variables\"");
    default_delay = std::chrono::milliseconds(table.value("delayMs", 0u));
    std::map<std::string, variable> out;
    for (const auto& [name, entry] : table["variables"].items()) {
        try {
            variable v;
            v.delay = std::chrono::milliseconds(entry.value("delayMs", static_cast<unsigned>(default_delay.count())));
            if (entry.contains("status")) {
                byte_string additional;
                for (const auto& b : entry.value("additionalStatus", json::array()))
                    additional.push_back(b.get<std::uint8_t>());
                if (additional.size() % 2 != 0)
                    throw std::invalid_argument("additionalStatus needs an even number of bytes");
                v.replies.push_back(cip_status(entry["status"].get<std::uint8_t>(), additional));
            } else {
                const auto type_name = entry.at("type").get<std::string>();
                const type_info* type = nullptr;
                for (const auto& t : types) {
                    if (type_name == t.name) type = &t;
                }
                if (!type) throw std::invalid_argument("unknown type " + type_name);
                const json values = entry.contains("values") ? entry["values"] : json::array({entry.at("value")});
                if (!values.is_array() || values.empty())
                    throw std::invalid_argument("\"values\" needs at least one value");
                for (const auto& value : values) v.replies.push_back(cip_value(type->code, encode(*type, value)));
            }
            out.emplace(name, std::move(v));
        } catch (const std::exception& e) {
            throw std::invalid_argument("variable " + name + ": " + e.what());
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    long port = 44818;
    if (args.size() == 4 && args[2] == "--port") {
        port = std::strtol(args[3].c_str(), nullptr, 10);
        args.resize(2);
    }
    if (args.size() != 2 || port < 0 || port > 65535) {
        std::cerr << "usage: enip_responder ADDRESS TABLE.json [--port N]\n";
        return 2;
    }
    std::chrono::milliseconds default_delay{0};
    std::map<std::string, variable> variables;
    try {
        std::ifstream in(args[1]);
        if (!in) throw std::invalid_argument("cannot read " + args[1]);
        variables = read_table(json::parse(in), default_delay);
    } catch (const std::exception& e) {
        std::cerr << "enip_responder: " << e.what() << "\n";
        return 2;
    }

    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    std::signal(SIGINT, [](int) { std::_Exit(0); });
    std::mutex out_mutex;
    try {
        zelmo::test::enip_responder responder(args[0], static_cast<std::uint16_t>(port));
        responder.set_frame_record(false);
        responder.set_symbol_plan([&](const std::string& symbol) {
            enip_reply_plan plan;
            plan.delay = default_delay;
            if (auto found = variables.find(symbol); found != variables.end()) {
                auto& v = found->second;
                plan.delay = v.delay;
                plan.data = rr_reply_data(v.replies[v.reads++ % v.replies.size()]);
            }
            std::lock_guard lock(out_mutex);
            std::cout << json{{"read", symbol}}.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
            return plan;
        });
        {
            std::lock_guard lock(out_mutex);
            std::cout << "listening on " << args[0] << ":" << responder.port() << std::endl;
        }
        std::string line;
        while (std::getline(std::cin, line)) {}
    } catch (const std::exception& e) {
        std::cerr << "enip_responder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
