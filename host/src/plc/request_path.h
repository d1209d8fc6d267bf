#pragma once
// Read Tag requests for PLC variables: the symbolic request path of a name and the request around it. Pure.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelmo::plc {

using bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t read_tag_service = 0x4C;
inline constexpr std::uint8_t symbol_segment = 0x91;        // ANSI extended symbol segment
inline constexpr std::uint8_t element_segment_32 = 0x2A;    // element segment with a 32-bit index
inline constexpr std::size_t max_request_path_bytes = 510;  // 255 words: what the one-byte size field holds
inline constexpr std::size_t max_names_per_read = 64;

// The Read Tag request for one name, or the invalid-name or path-too-long text.
result<bytes> build_read_request(std::string_view name);

// The requests for all names in order; the first name that fails ends the work with its text.
result<std::vector<bytes>> build_read_requests(const std::vector<std::string>& names);

}  // namespace zelmo::plc
