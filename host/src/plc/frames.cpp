#include "plc/frames.h"

namespace zelmo::plc {
namespace {

void put(bytes& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t get(std::span<const std::uint8_t> in, std::size_t at, int size) {
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | in[at + static_cast<std::size_t>(i)];
    return v;
}

constexpr std::uint16_t rr_data_timeout = 3;
constexpr std::uint16_t null_address_item = 0x0000;
constexpr std::uint16_t unconnected_data_item = 0x00B2;

}  // namespace

bytes encapsulation_header(std::uint16_t command, std::uint32_t session, std::uint64_t context,
                           std::span<const std::uint8_t> data) {
    bytes out;
    out.reserve(encapsulation_header_bytes + data.size());
    put(out, command, 2);
    put(out, data.size(), 2);
    put(out, session, 4);
    put(out, 0, 4);  // status
    put(out, context, 8);
    put(out, 0, 4);  // options
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

encapsulation_fields parse_encapsulation_header(std::span<const std::uint8_t, encapsulation_header_bytes> header) {
    encapsulation_fields f;
    f.command = static_cast<std::uint16_t>(get(header, 0, 2));
    f.length = static_cast<std::uint16_t>(get(header, 2, 2));
    f.session = static_cast<std::uint32_t>(get(header, 4, 4));
    f.status = static_cast<std::uint32_t>(get(header, 8, 4));
    f.context = get(header, 12, 8);
    return f;
}

bytes send_rr_data(std::span<const std::uint8_t> request) {
    bytes out;
    out.reserve(16 + request.size());
    put(out, 0, 4);  // interface handle
    put(out, rr_data_timeout, 2);
    put(out, 2, 2);  // item count
    put(out, null_address_item, 2);
    put(out, 0, 2);
    put(out, unconnected_data_item, 2);
    put(out, request.size(), 2);
    out.insert(out.end(), request.begin(), request.end());
    return out;
}

}  // namespace zelmo::plc
