// zelmo-net-helper: the root helper behind the adapter changes. It runs as root, either in place when the
// program itself runs as root, or through pkexec (polkit action no.zelmo.intern.net-helper). It performs
// exactly three operations and trusts none of its arguments:
//   set-ipv4 <index> dhcp
//   set-ipv4 <index> static <address> <prefix> <gateway|none>
//   set-enabled <index> up|down
// Success: exit 0, nothing printed. Failure: one line on standard error and exit 1 (never 126 or 127, which
// pkexec keeps for its own outcomes). Tools are started by absolute path with argument vectors only.
#include <net/if.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "network/adapter_args.h"
#include "network/process_runner.h"

namespace {

using namespace zelmo;
using namespace zelmo::network;

constexpr const char* bad_request_text = "Ugyldig forespørsel til nettverkshjelperen.";
constexpr const char* no_dhcp_client_text = "Fant ikke DHCP-klienten (dhclient).";
constexpr const char* ip_tool_missing_text = "Fant ikke verktøyet ip (iproute2).";

std::string first_existing(std::initializer_list<const char*> paths) {
    std::error_code ec;
    for (const char* p : paths)
        if (std::filesystem::exists(p, ec)) return p;
    return {};
}

std::string ip_tool() { return first_existing({"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}); }
std::string dhcp_client() { return first_existing({"/usr/sbin/dhclient", "/sbin/dhclient"}); }

// A tool's own complaint, joined to one line.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

status run_tool(const std::string& tool, const std::vector<std::string>& args) {
    auto run = run_for_output(tool, args);
    if (run) return ok_v;
    std::string why = one_line(run.error_message());
    if (why.empty()) why = tool + " " + (args.empty() ? "" : args.front()) + " failed";
    return fail(why);
}

// Debian's own file names for a DHCP client of one interface, so that one started by ifupdown is found too.
std::string dhclient_pid_file(const std::string& ifname) { return "/run/dhclient." + ifname + ".pid"; }
std::string dhclient_lease_file(const std::string& ifname) { return "/var/lib/dhcp/dhclient." + ifname + ".leases"; }

status stop_dhcp_client(const std::string& ifname) {
    std::error_code ec;
    std::string pid_file = dhclient_pid_file(ifname);
    if (!std::filesystem::exists(pid_file, ec)) return ok_v;
    std::string client = dhcp_client();
    if (client.empty()) return ok_v;
    return run_tool(client, {"-4", "-x", "-pf", pid_file, ifname});
}

status flush_default_routes(const std::string& ip, const std::string& ifname) {
    return run_tool(ip, {"-4", "route", "flush", "exact", "0.0.0.0/0", "dev", ifname, "table", "main"});
}

// Adds the new address first and removes the others after, so a refused address leaves the old setup.
status set_static(const std::string& ip, const std::string& ifname, const static_address& wanted) {
    if (auto st = stop_dhcp_client(ifname); !st) return st;
    std::string address = ipv4_text(wanted.address);
    std::string with_prefix = address + "/" + std::to_string(wanted.prefix);
    if (auto st = run_tool(ip, {"-4", "addr", "replace", with_prefix, "broadcast", "+", "dev", ifname}); !st) return st;

    auto listed = run_for_output(ip, {"-j", "-4", "addr", "show", "dev", ifname});
    if (!listed) return fail(one_line(listed.error_message()));
    nlohmann::ordered_json links = nlohmann::ordered_json::parse(*listed, nullptr, false);
    if (links.is_discarded()) return fail(bad_request_text);
    for (const auto& link : links) {
        for (const auto& a : link.value("addr_info", nlohmann::ordered_json::array())) {
            std::string other = a.value("local", "") + "/" + std::to_string(a.value("prefixlen", 0));
            if (a.value("family", "") != "inet" || other == with_prefix) continue;
            if (auto st = run_tool(ip, {"-4", "addr", "del", other, "dev", ifname}); !st) return st;
        }
    }

    if (auto st = flush_default_routes(ip, ifname); !st) return st;
    if (wanted.gateway)
        return run_tool(ip, {"-4", "route", "add", "default", "via", ipv4_text(*wanted.gateway), "dev", ifname});
    return ok_v;
}

status set_dhcp(const std::string& ip, const std::string& ifname) {
    std::string client = dhcp_client();
    if (client.empty()) return fail(no_dhcp_client_text);
    if (auto st = stop_dhcp_client(ifname); !st) return st;
    if (auto st = run_tool(ip, {"-4", "addr", "flush", "dev", ifname, "permanent"}); !st) return st;
    if (auto st = flush_default_routes(ip, ifname); !st) return st;
    return run_tool(client,
                    {"-4", "-nw", "-pf", dhclient_pid_file(ifname), "-lf", dhclient_lease_file(ifname), ifname});
}

status set_enabled(const std::string& ip, const std::string& ifname, bool up) {
    return run_tool(ip, {"link", "set", "dev", ifname, up ? "up" : "down"});
}

status perform(const std::vector<std::string>& a) {
    if (a.size() < 2) return fail(bad_request_text);
    auto index = parse_adapter_index(a[1]);
    if (!index) return fail(invalid_adapter_text);

    // Check every value before touching anything.
    enum class op { dhcp, fixed, up, down } what;
    static_address wanted;
    if (a[0] == "set-ipv4" && a.size() == 3 && a[2] == "dhcp") {
        what = op::dhcp;
    } else if (a[0] == "set-ipv4" && a.size() == 6 && a[2] == "static") {
        auto prefix = parse_adapter_index(a[4]);
        if (!prefix || *prefix > 32) return fail(invalid_prefix_text);
        auto checked = static_address_args(a[3], std::uint8_t(*prefix), a[5] == "none" ? std::string() : a[5]);
        if (!checked) return fail(checked.error_message());
        wanted = *checked;
        what = op::fixed;
    } else if (a[0] == "set-enabled" && a.size() == 3 && (a[2] == "up" || a[2] == "down")) {
        what = a[2] == "up" ? op::up : op::down;
    } else {
        return fail(bad_request_text);
    }

    char name[IF_NAMESIZE] = {};
    if (::if_indextoname(*index, name) == nullptr) return fail(adapter_gone_text);
    std::string ifname = name;
    std::string ip = ip_tool();
    if (ip.empty()) return fail(ip_tool_missing_text);

    switch (what) {
    case op::dhcp: return set_dhcp(ip, ifname);
    case op::fixed: return set_static(ip, ifname, wanted);
    case op::up: return set_enabled(ip, ifname, true);
    case op::down: return set_enabled(ip, ifname, false);
    }
    return fail(bad_request_text);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto done = perform(args);
    if (done) return 0;
    std::fprintf(stderr, "%s\n", done.error_message().c_str());
    return 1;
}
