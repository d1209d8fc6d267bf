#pragma once
// The two adapter changes as root-helper requests: the arguments are checked here, before anything starts,
// and the helper checks them again.
//
// Helper command lines (argument vectors, never a shell):
//   set-ipv4 <index> dhcp
//   set-ipv4 <index> static <address> <prefix> <gateway|none>
//   set-enabled <index> up|down
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "network/adapter_ipv4_args.h"

namespace zelmo::network {

result<std::vector<std::string>> ipv4_change_args(const adapter_ipv4_args& change);
result<std::vector<std::string>> enabled_change_args(std::uint32_t index, bool enabled);

}  // namespace zelmo::network
