#pragma once
// A blocking TCP connection to a PLC whose every operation is bounded by a deadline, turned into the socket's
// own time-outs. Owned by the one blocking-pool worker that runs a read.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "base/ipv4_rules.h"
#include "base/result.h"

namespace zelmo::plc {

using plc_clock = std::chrono::steady_clock;

// The Norwegian text for an operating-system socket error (an errno value).
std::string describe_plc_io_error(int os_error);

class plc_socket {
public:
    // Connects to `address`:`port` within `timeout`.
    static result<plc_socket> connect(const ipv4_octets& address, std::uint16_t port,
                                      std::chrono::milliseconds timeout);

    plc_socket(plc_socket&& other) noexcept;
    plc_socket& operator=(plc_socket&& other) noexcept;
    plc_socket(const plc_socket&) = delete;
    plc_socket& operator=(const plc_socket&) = delete;
    ~plc_socket();

    // Writes all of `data` with the write time-out set to `timeout`; retried when a signal interrupts it.
    status write_all(std::span<const std::uint8_t> data, plc_clock::duration timeout);
    // Reads exactly `out.size()` bytes before `deadline`.
    status read_exact_before(std::span<std::uint8_t> out, plc_clock::time_point deadline);

private:
    explicit plc_socket(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace zelmo::plc
