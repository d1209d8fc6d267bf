#include "network/adapter_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "network/process_runner.h"

namespace zelmo::network {

namespace {

using nlohmann::ordered_json;
using json = nlohmann::ordered_json;

// The reader's nesting limit for what a child prints.
constexpr int max_json_depth = 128;

bool has_flag(const json& link, const char* flag) {
    auto it = link.find("flags");
    if (it == link.end() || !it->is_array()) return false;
    return std::any_of(it->begin(), it->end(), [&](const json& f) { return f.is_string() && f == flag; });
}

std::string text_of(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The words the page knows: "Up" and "Disconnected"; the others are shown as they are.
std::string status_of(const json& link) {
    if (!has_flag(link, "UP")) return "Disabled";
    std::string oper = text_of(link, "operstate");
    if (oper == "UP" || (oper == "UNKNOWN" && has_flag(link, "LOWER_UP"))) return "Up";
    if (oper == "NOTPRESENT") return "Not Present";
    return "Disconnected";
}

std::string description_of(const json& link, const std::string& name, const backing_device& device) {
    if (!device.driver.empty()) return device.driver;
    if (auto info = link.find("linkinfo"); info != link.end() && info->is_object()) {
        std::string kind = text_of(*info, "info_kind");
        if (!kind.empty()) return kind;
    }
    if (text_of(link, "link_type") == "loopback") return "loopback";
    return name;
}

// A DHCP client's lease is an address the kernel lets expire; static addresses are permanent.
bool is_lease(const json& address) {
    auto it = address.find("dynamic");
    return it != address.end() && it->is_boolean() && it->get<bool>();
}

bool depth_within(const json& value, int limit) {
    if (limit < 0) return false;
    if (!value.is_structured()) return true;
    return std::all_of(value.begin(), value.end(), [&](const json& v) { return depth_within(v, limit - 1); });
}

result<json> read_ip_json(const std::vector<std::string>& args) {
    auto output = run_for_output("ip", args);
    if (!output) return fail(output.error_message());
    try {
        auto value = json::parse(*output);
        if (!depth_within(value, max_json_depth)) return fail("JSON nested deeper than 128 levels");
        return value;
    } catch (const json::parse_error& e) {
        return fail(e.what());
    }
}

}  // namespace

backing_device sysfs_backing_device(const std::string& ifname) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path device = fs::path("/sys/class/net") / ifname / "device";
    backing_device out;
    out.present = fs::exists(device, ec);
    if (out.present) {
        auto driver = fs::read_symlink(device / "driver", ec);
        if (!ec) out.driver = driver.filename().string();
    }
    return out;
}

ordered_json build_adapter_list(const json& links, const json& default_routes, const device_lookup& device) {
    std::vector<const json*> sorted;
    if (links.is_array())
        for (const auto& link : links)
            if (link.is_object() && link.contains("ifindex") && link["ifindex"].is_number_unsigned())
                sorted.push_back(&link);
    std::stable_sort(sorted.begin(), sorted.end(), [](const json* a, const json* b) {
        return (*a)["ifindex"].get<std::uint64_t>() < (*b)["ifindex"].get<std::uint64_t>();
    });

    ordered_json list = ordered_json::array();
    for (const json* link_ptr : sorted) {
        const json& link = *link_ptr;
        std::string name = text_of(link, "ifname");
        backing_device backing = device(name);

        ordered_json addresses = ordered_json::array();
        bool dhcp = false;
        if (auto infos = link.find("addr_info"); infos != link.end() && infos->is_array()) {
            for (const auto& a : *infos) {
                if (!a.is_object() || text_of(a, "family") != "inet" || !a.contains("prefixlen")) continue;
                addresses.push_back(text_of(a, "local") + "/" + a["prefixlen"].dump());
                dhcp = dhcp || is_lease(a);
            }
        }

        std::string gateway;
        if (default_routes.is_array()) {
            for (const auto& route : default_routes) {
                if (route.is_object() && text_of(route, "dev") == name && route.contains("gateway")) {
                    gateway = text_of(route, "gateway");
                    break;
                }
            }
        }

        bool loopback = text_of(link, "link_type") == "loopback";
        ordered_json item;
        item["index"] = link["ifindex"];
        item["id"] = name;
        item["name"] = name;
        item["description"] = description_of(link, name, backing);
        item["hidden"] = loopback || !backing.present;
        item["status"] = status_of(link);
        item["enabled"] = has_flag(link, "UP");
        item["mac"] = text_of(link, "link_type") == "none" ? std::string() : text_of(link, "address");
        item["addresses"] = std::move(addresses);
        item["dhcp"] = dhcp;
        item["gateway"] = gateway;
        list.push_back(std::move(item));
    }
    return list;
}

result<ordered_json> list_adapters() {
    auto links = read_ip_json({"-j", "-d", "addr", "show"});
    if (!links) return fail(links.error_message());
    auto routes = read_ip_json({"-j", "-4", "route", "show", "table", "main", "default"});
    if (!routes) return fail(routes.error_message());
    return build_adapter_list(*links, *routes, sysfs_backing_device);
}

}  // namespace zelmo::network
