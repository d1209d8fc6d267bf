#pragma once
// Decoding of the data of one SendRRData reply to a Read Tag request: the common packet format, the CIP
// reply header with its status, and the value of every data type the reader understands. Pure; every error
// concerns the one variable only.
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace zelmo::plc {

struct read_value {
    std::string data_type;  // "BOOL", "DINT", "REAL", …
    std::string value;      // the value as the page shows it
};

inline constexpr std::uint8_t read_tag_reply_service = 0xCC;
inline constexpr std::uint16_t unconnected_data_item = 0x00B2;

// `data` is everything after the 24-byte encapsulation header.
result<read_value> decode_read_reply(std::span<const std::uint8_t> data);

// The text for a non-zero CIP general status with its additional status bytes.
std::string cip_status_text(std::uint8_t general_status, std::span<const std::uint8_t> additional_status);

}  // namespace zelmo::plc
