#include "network/service_table.h"

#include <algorithm>
#include <array>

namespace zelmo::network {
namespace {

struct table_row {
    std::uint16_t port;
    service_info info;
};

// Sorted by port.
constexpr std::array<table_row, 28> known_services{{
    {20, {"FTP", "file"}},
    {21, {"FTP", "file"}},
    {22, {"SSH", "remote"}},
    {23, {"Telnet", "remote"}},
    {25, {"SMTP", "mail"}},
    {53, {"DNS", "network"}},
    {80, {"HTTP", "web"}},
    {102, {"Siemens S7", "industrial"}},
    {110, {"POP3", "mail"}},
    {135, {"Microsoft RPC", "windows"}},
    {139, {"NetBIOS", "windows"}},
    {143, {"IMAP", "mail"}},
    {443, {"HTTPS", "web"}},
    {445, {"SMB", "windows"}},
    {502, {"Modbus TCP", "industrial"}},
    {1433, {"Microsoft SQL", "database"}},
    {1883, {"MQTT", "industrial"}},
    {3306, {"MySQL", "database"}},
    {3389, {"RDP", "remote"}},
    {4840, {"OPC UA", "industrial"}},
    {5432, {"PostgreSQL", "database"}},
    {5900, {"VNC", "remote"}},
    {8000, {"HTTP", "web"}},
    {8080, {"HTTP", "web"}},
    {8443, {"HTTPS", "web"}},
    {9100, {"JetDirect", "printer"}},
    {44818, {"EtherNet/IP", "industrial"}},
    {48898, {"Beckhoff ADS", "industrial"}},
}};

static_assert(std::is_sorted(known_services.begin(), known_services.end(),
                             [](const table_row& a, const table_row& b) { return a.port < b.port; }));

}  // namespace

service_info service_for_port(std::uint16_t port) {
    auto it = std::lower_bound(known_services.begin(), known_services.end(), port,
                               [](const table_row& row, std::uint16_t p) { return row.port < p; });
    if (it != known_services.end() && it->port == port) return it->info;
    return {"Ukjent tjeneste", "other"};
}

}  // namespace zelmo::network
