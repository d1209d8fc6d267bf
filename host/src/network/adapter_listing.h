#pragma once
// The adapter listing on Linux: the same `NetworkAdapterInfo` records, keys in the same order, as the page
// knows them (index, id, name, description, hidden, status, enabled, mac, addresses, dhcp, gateway), read
// from iproute2's JSON output and the sysfs device links. Needs no privileges. Blocking.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "base/result.h"

namespace zelmo::network {

// What sysfs tells about the hardware behind an interface.
struct backing_device {
    bool present = false;  // false for virtual interfaces (loopback, veth, bridges, tunnels)
    std::string driver;    // the kernel driver's name, when known
};
using device_lookup = std::function<backing_device(const std::string& ifname)>;

backing_device sysfs_backing_device(const std::string& ifname);

// Builds the list from `ip -j -d addr show` (links with their addresses) and `ip -j -4 route show table main
// default`, in ascending interface index.
nlohmann::ordered_json build_adapter_list(const nlohmann::ordered_json& links,
                                          const nlohmann::ordered_json& default_routes, const device_lookup& device);

// Runs iproute2 and builds the list. Fails with the runner's text or the JSON reader's description.
result<nlohmann::ordered_json> list_adapters();

}  // namespace zelmo::network
