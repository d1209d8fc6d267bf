// Any byte string as SendRRData reply data: no crash or sanitizer report, a type name with every value, and
// REAL/LREAL texts that read back to the same bits.
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "plc/reply_decoder.h"
#include "plc/value_format.h"

namespace {

void check_round_trip(const std::uint8_t* data, std::size_t size) {
    if (size >= 8) {
        double d;
        std::memcpy(&d, data, 8);
        const std::string text = zelmo::plc::format_real(d);
        if (text.find('e') != std::string::npos || text.find('E') != std::string::npos) std::abort();
        if (std::isfinite(d) &&
            std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)) != std::bit_cast<std::uint64_t>(d)) {
            std::abort();
        }
    }
    if (size >= 4) {
        float f;
        std::memcpy(&f, data, 4);
        const std::string text = zelmo::plc::format_real(f);
        if (std::isfinite(f) &&
            std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr)) != std::bit_cast<std::uint32_t>(f)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto decoded = zelmo::plc::decode_read_reply(std::span<const std::uint8_t>(data, size));
    if (decoded) {
        if (decoded->data_type.empty()) std::abort();
    } else if (decoded.error_message().empty()) {
        std::abort();
    }
    check_round_trip(data, size);
    return 0;
}
