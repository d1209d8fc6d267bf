// check_network_port: one TCP connection attempt to a private IPv4 address, limited to 3 seconds.
#include <boost/asio/error.hpp>
#include <chrono>

#include "base/ipv4_rules.h"
#include "base/utf8_text.h"
#include "network/network_commands.h"
#include "network/tcp_connect.h"

namespace zelmo::network {

namespace {
constexpr std::chrono::milliseconds port_check_deadline{3000};
constexpr const char* invalid_address_text = "Oppgi en gyldig IPv4-adresse.";
constexpr const char* private_range_text = "Bruk en privat IPv4-adresse og en port fra 1 til 65535.";
}  // namespace

awaitable<result<json>> check_network_port(const command_context&, std::string ip, std::uint16_t port) {
    auto address = parse_strict_ipv4(trim_unicode_space(ip));
    if (!address) co_return fail(invalid_address_text);
    if (!is_private_ipv4(*address) || port == 0) co_return fail(private_range_text);

    const std::string text = format_ipv4(*address);
    auto attempt = co_await connect_within(*address, port, port_check_deadline);
    const char* status = nullptr;
    switch (attempt.outcome) {
    case connect_outcome::kind::established: status = "open"; break;
    case connect_outcome::kind::deadline: status = "timeout"; break;
    case connect_outcome::kind::failed:
        if (attempt.error == boost::asio::error::connection_refused)
            status = "closed";
        else if (attempt.error == boost::asio::error::timed_out)
            status = "timeout";
        else
            co_return fail("Kunne ikke teste " + text + ":" + std::to_string(port) + ": " + attempt.error.message());
        break;
    }
    co_return json{{"ip", text}, {"port", port}, {"status", status}, {"durationMs", attempt.elapsed_ms()}};
}

}  // namespace zelmo::network
