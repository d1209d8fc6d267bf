#pragma once
// start_network_monitor's values as the page sent them, named so the three times cannot change places.
#include <cstdint>
#include <string>
#include <vector>

namespace zelmo::network {

struct monitor_args {
    std::vector<std::string> target_ips;
    std::vector<std::string> priority_ips;  // probed first in every round
    std::uint64_t timeout_ms = 0;
    std::uint64_t online_interval_ms = 0;
    std::uint64_t offline_interval_ms = 0;
};

}  // namespace zelmo::network
