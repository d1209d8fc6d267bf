#pragma once
// The test network of scripts/testnet, seen from a test that the script started inside it.
#include <functional>
#include <string>

namespace zelmo::test {

// Live and absent test hosts (see scripts/testnet).
inline constexpr const char* live_host_a = "192.168.250.10";  // named "plc-1.local."
inline constexpr const char* live_host_b = "192.168.250.11";  // named "192.168.250.11."
inline constexpr const char* live_host_c = "192.168.251.10";  // no name; lookups wait for an absent name server
inline constexpr const char* absent_host = "192.168.250.99";

// True only when this process runs in the namespace the script named in ZELMO_TESTNET: tests that send to
// the automation subnets must skip otherwise, so nothing of theirs ever leaves for a real network.
bool inside_test_network();

// Runs `fn` on a thread that has entered the test hosts' namespace; sockets it creates stay there.
void in_test_hosts(const std::function<void()>& fn);

// The test hosts' count of ICMP echo requests received (Icmp InEchos).
long test_hosts_echo_requests();

}  // namespace zelmo::test
