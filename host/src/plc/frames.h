#pragma once
// EtherNet/IP encapsulation frames of a PLC read: the 24-byte header, RegisterSession, SendRRData with an
// unconnected Read Tag request inside, and UnRegisterSession. Pure.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zelmo::plc {

using bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t register_session_command = 0x0065;
inline constexpr std::uint16_t unregister_session_command = 0x0066;
inline constexpr std::uint16_t send_rr_data_command = 0x006F;

inline constexpr std::size_t encapsulation_header_bytes = 24;
inline constexpr std::size_t max_reply_data_bytes = 4096;

inline constexpr std::uint64_t register_context = 1;
inline constexpr std::uint64_t unregister_context = 0;
// The sender context of the read of the name at `position` (counted from 0).
constexpr std::uint64_t read_context(std::size_t position) { return 2 + position; }

// Protocol version 1 with no option flags; the reply must carry exactly the same.
inline constexpr std::array<std::uint8_t, 4> register_session_data = {0x01, 0x00, 0x00, 0x00};

struct encapsulation_fields {
    std::uint16_t command = 0;
    std::uint16_t length = 0;
    std::uint32_t session = 0;
    std::uint32_t status = 0;
    std::uint64_t context = 0;
};

// The header (length = data size, status 0, options 0) followed by `data`.
bytes encapsulation_header(std::uint16_t command, std::uint32_t session, std::uint64_t context,
                           std::span<const std::uint8_t> data);

// Reads the fields of a 24-byte header.
encapsulation_fields parse_encapsulation_header(std::span<const std::uint8_t, encapsulation_header_bytes> header);

// The SendRRData message data around one Read Tag request: null address item and unconnected data item.
bytes send_rr_data(std::span<const std::uint8_t> request);

}  // namespace zelmo::plc
