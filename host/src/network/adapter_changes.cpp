#include "network/adapter_changes.h"

#include "network/adapter_args.h"

namespace zelmo::network {

result<std::vector<std::string>> ipv4_change_args(const adapter_ipv4_args& change) {
    if (change.index == 0) return fail(invalid_adapter_text);
    std::vector<std::string> args{"set-ipv4", std::to_string(change.index)};
    if (change.dhcp) {
        args.emplace_back("dhcp");
        return args;
    }
    auto address = static_address_args(change.ip, change.prefix, change.gateway);
    if (!address) return fail(address.error_message());
    args.emplace_back("static");
    for (auto& a : address->helper_args()) args.push_back(std::move(a));
    return args;
}

result<std::vector<std::string>> enabled_change_args(std::uint32_t index, bool enabled) {
    if (index == 0) return fail(invalid_adapter_text);
    return std::vector<std::string>{"set-enabled", std::to_string(index), enabled ? "up" : "down"};
}

}  // namespace zelmo::network
