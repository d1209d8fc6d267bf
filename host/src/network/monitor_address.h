#pragma once
// The ping monitor's address rule: only the two automation subnets may be probed.
//
// World: pure functions, any thread.
#include <string>
#include <string_view>

#include "base/ipv4_rules.h"
#include "base/result.h"

namespace zelmo::network {

// 192.168.250.0/24 or 192.168.251.0/24: the automation subnets, the only addresses the ping monitor may probe.
bool is_monitor_subnet(const ipv4_octets& address);

// The monitor's address rule: trims, parses strictly and requires one of the monitor subnets. Gives the
// address in dotted-decimal form, or the Norwegian text that names the offending element.
result<std::string> parse_monitor_address(std::string_view text);

}  // namespace zelmo::network
