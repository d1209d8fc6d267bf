// libFuzzer target: the host command argument reader and the reader of the stored sign-in. Any input must be
// answered without a crash, an undefined-behaviour report or a leak, and every refusal must name its key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/login/login_json.h"
#include "base/command_args.h"

namespace {

using zelmo::command_args;

enum class kind { text, boolean, u8, u16, u32, u64, optional_u64, text_list, u16_list, text_pair };
struct argument {
    kind type;
    const char* key;
};
struct command_shape {
    const char* name;
    std::initializer_list<argument> arguments;
};

// The keyed arguments of the commands, in reading order.
const command_shape shapes[] = {
    {"set_network_adapter_ipv4",
     {{kind::u32, "index"},
      {kind::boolean, "dhcp"},
      {kind::text, "ip"},
      {kind::u8, "prefix"},
      {kind::text, "gateway"}}},
    {"set_network_adapter_enabled", {{kind::u32, "index"}, {kind::boolean, "enabled"}}},
    {"check_network_port", {{kind::text, "ip"}, {kind::u16, "port"}}},
    {"inspect_network_host", {{kind::text, "ip"}, {kind::u16_list, "ports"}, {kind::u64, "timeoutMs"}}},
    {"start_network_monitor",
     {{kind::text_list, "targetIps"},
      {kind::text_list, "priorityIps"},
      {kind::u64, "timeoutMs"},
      {kind::u64, "onlineIntervalMs"},
      {kind::u64, "offlineIntervalMs"}}},
    {"read_omron_variables", {{kind::text, "ip"}, {kind::text_list, "names"}, {kind::optional_u64, "timeoutMs"}}},
    {"open_vnc_bridge", {{kind::text, "ip"}, {kind::u16, "port"}}},
    {"close_vnc_bridge", {{kind::text, "id"}}},
    {"save_login_credentials", {{kind::text_pair, "credentials"}}},
};

void read_one(command_args& a, const argument& arg) {
    switch (arg.type) {
    case kind::text: (void)a.text(arg.key); break;
    case kind::boolean: (void)a.boolean(arg.key); break;
    case kind::u8: (void)a.u8(arg.key); break;
    case kind::u16: (void)a.u16(arg.key); break;
    case kind::u32: (void)a.u32(arg.key); break;
    case kind::u64: (void)a.u64(arg.key); break;
    case kind::optional_u64: (void)a.optional_u64(arg.key); break;
    case kind::text_list: (void)a.text_list(arg.key); break;
    case kind::u16_list: (void)a.u16_list(arg.key); break;
    case kind::text_pair: (void)a.text_pair(arg.key, "email", "password"); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const auto args = nlohmann::ordered_json::parse(input, nullptr, false);
    if (!args.is_discarded()) {
        for (const auto& shape : shapes) {
            command_args a(args, shape.name);
            for (const auto& arg : shape.arguments) read_one(a, arg);
            if (a.failed() && a.failure().rfind("Ugyldig argument «", 0) != 0) std::abort();
        }
    }

    // The stored sign-in: whatever reads must write back and read as the same pair.
    if (auto credentials = zelmo::login::read_login_json(input)) {
        auto written = zelmo::login::write_login_json(*credentials);
        if (!written) std::abort();
        auto again = zelmo::login::read_login_json(*written);
        if (!again || again->email != credentials->email || again->password != credentials->password) std::abort();
    }
    // UTF-16 secrets: decoding then encoding gives the same bytes back.
    if (auto text = zelmo::login::utf16le_to_utf8(input)) {
        auto bytes = zelmo::login::utf8_to_utf16le(*text);
        if (!bytes || *bytes != input) std::abort();
    }
    return 0;
}
