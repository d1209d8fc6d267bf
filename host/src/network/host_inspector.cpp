#include "network/host_inspector.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstring>

#include "base/utf8_text.h"
#include "base/wall_clock.h"
#include "network/network_commands.h"

namespace zelmo::network {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

using probe_channel = asio::experimental::concurrent_channel<void(boost::system::error_code, std::optional<open_port>)>;
using name_channel =
    asio::experimental::concurrent_channel<void(boost::system::error_code, std::optional<std::string>)>;

}  // namespace

result<ipv4_octets> parse_inspection_address(const std::string& ip) {
    auto address = parse_strict_ipv4(ip);
    if (!address && !is_ipv6_text(ip)) return fail("Ugyldig IP-adresse: " + ip);
    if (!address || !is_private_ipv4(*address)) return fail("Kun private IPv4-adresser kan skannes.");
    return *address;
}

result<std::vector<std::uint16_t>> normalize_ports(std::vector<std::uint16_t> ports) {
    std::erase(ports, std::uint16_t{0});
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    if (ports.empty()) return fail("Ingen porter ble oppgitt.");
    if (ports.size() > max_inspected_ports)
        return fail("Maksimalt " + std::to_string(max_inspected_ports) + " porter kan skannes samtidig.");
    return ports;
}

std::uint64_t clamp_probe_timeout(std::uint64_t timeout_ms) {
    return std::clamp(timeout_ms, min_probe_timeout_ms, max_probe_timeout_ms);
}

std::optional<std::string> hostname_from_lookup(const std::string& ip, const std::optional<std::string>& name) {
    if (!name || equal_ignoring_ascii_case(*name, ip)) return std::nullopt;
    std::string trimmed = *name;
    while (!trimmed.empty() && trimmed.back() == '.') trimmed.pop_back();
    return trimmed;
}

std::optional<std::string> reverse_lookup(const ipv4_octets& address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = 0;
    sa.sin_addr.s_addr = htonl(ipv4_value(address));
    char host[1024];
    char service[32];
    int rc = getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, service, sizeof service,
                         NI_NAMEREQD | NI_NUMERICSERV);
    if (rc != 0) return std::nullopt;
    std::string name(host, strnlen(host, sizeof host));
    if (!is_valid_utf8(name)) return std::nullopt;
    return name;
}

asio::awaitable<result<nlohmann::ordered_json>> inspect_host(const command_context& ctx, std::string ip,
                                                             std::vector<std::uint16_t> ports, std::uint64_t timeout_ms,
                                                             inspector_hooks hooks) {
    auto address = parse_inspection_address(ip);
    if (!address) co_return fail(address.error_message());
    auto port_list = normalize_ports(std::move(ports));
    if (!port_list) co_return fail(port_list.error_message());
    const std::chrono::milliseconds timeout{clamp_probe_timeout(timeout_ms)};

    const auto started = std::chrono::steady_clock::now();
    auto ex = co_await asio::this_coro::executor;
    auto semaphore = std::make_shared<async_semaphore>(ex, inspection_parallel_probes);

    // Each probe reports into the channel, also when it ended by an exception (then as a port that is not open).
    auto outcomes = std::make_shared<probe_channel>(ex, port_list->size());
    for (std::uint16_t port : *port_list) {
        asio::co_spawn(ctx.rt.executor(), hooks.probe(*address, port, timeout, semaphore),
                       [outcomes](std::exception_ptr failure, std::optional<open_port> found) {
                           outcomes->try_send(boost::system::error_code{}, failure ? std::nullopt : std::move(found));
                       });
    }

    // The lookup is never cancelled: a late answer lands in the channel's one buffered slot and is dropped with it.
    auto name = std::make_shared<name_channel>(ex, 1);
    asio::post(ctx.rt.blocking_pool(), [name, lookup = hooks.lookup, addr = *address] {
        std::optional<std::string> found;
        try {
            found = lookup(addr);
        } catch (...) {
            found.reset();
        }
        name->try_send(boost::system::error_code{}, std::move(found));
    });

    std::vector<open_port> open;
    for (std::size_t i = 0; i < port_list->size(); ++i) {
        auto [ec, found] = co_await outcomes->async_receive(asio::as_tuple(asio::use_awaitable));
        if (!ec && found) open.push_back(std::move(*found));
    }
    std::stable_sort(open.begin(), open.end(), [](const open_port& a, const open_port& b) { return a.port < b.port; });

    asio::steady_timer name_deadline(ex, hostname_wait);
    auto winner = co_await (name->async_receive(asio::as_tuple(asio::use_awaitable)) ||
                            name_deadline.async_wait(asio::as_tuple(asio::use_awaitable)));
    std::optional<std::string> resolved;
    if (winner.index() == 0) {
        auto& [ec, found] = std::get<0>(winner);
        if (!ec) resolved = std::move(found);
    }
    auto hostname = hostname_from_lookup(ip, resolved);

    const std::uint64_t scanned_at = wall_clock_ms();
    const auto duration =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);

    nlohmann::ordered_json open_json = nlohmann::ordered_json::array();
    for (const auto& p : open) open_json.push_back(to_json(p));
    co_return nlohmann::ordered_json{
        {"ip", ip},
        {"hostname", hostname ? nlohmann::ordered_json(*hostname) : nlohmann::ordered_json(nullptr)},
        {"openPorts", std::move(open_json)},
        {"scannedAtMs", scanned_at},
        {"scanDurationMs", static_cast<std::uint64_t>(duration.count())}};
}

awaitable<result<json>> inspect_network_host(const command_context& ctx, std::string ip,
                                             std::vector<std::uint16_t> ports, std::uint64_t timeout_ms) {
    co_return co_await inspect_host(ctx, std::move(ip), std::move(ports), timeout_ms, inspector_hooks{});
}

}  // namespace zelmo::network
