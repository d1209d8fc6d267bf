#include "plc/reply_decoder.h"

#include <bit>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/utf8_text.h"
#include "plc/value_format.h"

namespace zelmo::plc {
namespace {

std::uint16_t u16_at(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

std::uint64_t little_endian(std::span<const std::uint8_t> d) {
    std::uint64_t v = 0;
    for (std::size_t i = d.size(); i-- > 0;) v = (v << 8) | d[i];
    return v;
}

// Sign-extends the low `bytes` bytes of `raw`.
std::int64_t sign_extend(std::uint64_t raw, std::size_t bytes) {
    const unsigned shift = 64 - 8 * static_cast<unsigned>(bytes);
    return static_cast<std::int64_t>(raw << shift) >> shift;
}

enum class value_kind { boolean, signed_int, unsigned_int, real32, real64, string };

struct data_type {
    std::uint8_t code;
    const char* name;
    value_kind kind;
    std::size_t length;  // fixed value length; unused for BOOL and STRING
};

constexpr data_type data_types[] = {
    {0xC1, "BOOL", value_kind::boolean, 0},       {0xC2, "SINT", value_kind::signed_int, 1},
    {0xC3, "INT", value_kind::signed_int, 2},     {0xC4, "DINT", value_kind::signed_int, 4},
    {0xC5, "LINT", value_kind::signed_int, 8},    {0xC6, "USINT", value_kind::unsigned_int, 1},
    {0xC7, "UINT", value_kind::unsigned_int, 2},  {0xC8, "UDINT", value_kind::unsigned_int, 4},
    {0xC9, "ULINT", value_kind::unsigned_int, 8}, {0xCA, "REAL", value_kind::real32, 4},
    {0xCB, "LREAL", value_kind::real64, 8},       {0xD0, "STRING", value_kind::string, 0},
    {0xD1, "BYTE", value_kind::unsigned_int, 1},  {0xD2, "WORD", value_kind::unsigned_int, 2},
    {0xD3, "DWORD", value_kind::unsigned_int, 4}, {0xD4, "LWORD", value_kind::unsigned_int, 8},
};

const data_type* find_type(std::uint8_t code) {
    for (const auto& t : data_types) {
        if (t.code == code) return &t;
    }
    return nullptr;
}

result<std::string> value_text(const data_type& type, std::span<const std::uint8_t> v) {
    switch (type.kind) {
    case value_kind::boolean: {
        if (v.size() != 1 && v.size() != 2) return fail("Uventet BOOL-lengde.");
        for (auto b : v) {
            if (b != 0) return std::string("TRUE");
        }
        return std::string("FALSE");
    }
    case value_kind::string: {
        if (v.size() < 2) return fail("Avkortet STRING-verdi.");
        const std::size_t count = u16_at(v, 0);
        if (count + 2 > v.size()) return fail("Avkortet STRING-verdi.");
        std::string_view text(reinterpret_cast<const char*>(v.data() + 2), count);
        if (!is_valid_utf8(text)) return fail("Tekstkodingen støttes ikke.");
        return std::string(text);
    }
    default: break;
    }
    if (v.size() != type.length) return fail("Uventet verdilengde. Les én enkeltverdi.");
    const std::uint64_t raw = little_endian(v);
    switch (type.kind) {
    case value_kind::signed_int: return std::to_string(sign_extend(raw, type.length));
    case value_kind::unsigned_int: return std::to_string(raw);
    case value_kind::real32: return format_real(std::bit_cast<float>(static_cast<std::uint32_t>(raw)));
    case value_kind::real64: return format_real(std::bit_cast<double>(raw));
    default: return fail("Uventet verdilengde. Les én enkeltverdi.");
    }
}

// Finds the one unconnected data item in the common packet format.
result<std::span<const std::uint8_t>> find_cip_reply(std::span<const std::uint8_t> data) {
    if (data.size() < 8 || data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 0) {
        return fail("Ufullstendig EtherNet/IP-svar.");
    }
    const std::size_t count = u16_at(data, 6);
    if (count == 0) {
        if (data.size() != 8) return fail("Uventede ekstra data i PLC-svaret.");
        return fail("CIP-svar mangler.");
    }
    std::optional<std::span<const std::uint8_t>> found;
    std::size_t at = 8;
    for (std::size_t item = 0; item < count; ++item) {
        if (data.size() - at < 4) return fail("Ufullstendig pakkefelt.");
        const std::uint16_t type = u16_at(data, at);
        const std::size_t length = u16_at(data, at + 2);
        at += 4;
        if (data.size() - at < length) return fail("Avkortet pakkefelt.");
        if (type == unconnected_data_item) {
            if (found) return fail("Flere uventede CIP-svar.");
            found = data.subspan(at, length);
        }
        at += length;
    }
    if (at != data.size()) return fail("Uventede ekstra data i PLC-svaret.");
    if (!found) return fail("CIP-svar mangler.");
    return *found;
}

}  // namespace

std::string cip_status_text(std::uint8_t general_status, std::span<const std::uint8_t> additional_status) {
    std::string text;
    switch (general_status) {
    case 0x04:
    case 0x05:
    case 0x16:
        text = "Variabelen finnes ikke eller er ikke publisert. Kontroller navn og Network Publish i Sysmac Studio.";
        break;
    case 0x06: text = "Svaret er for stort. Les ett array-element eller ett strukturmedlem."; break;
    case 0x08: text = "PLC-en støtter ikke denne lesetjenesten."; break;
    case 0x0F: text = "PLC-en tillater ikke tilgang til variabelen."; break;
    default: text = "PLC-en avviste lesingen."; break;
    }
    text += " CIP 0x" + upper_hex(general_status, 2) + ", tilleggsstatus [";
    for (std::size_t i = 0; i < additional_status.size(); ++i) {
        if (i > 0) text += ", ";
        text += upper_hex(additional_status[i], 2);
    }
    text += "].";
    return text;
}

result<read_value> decode_read_reply(std::span<const std::uint8_t> data) {
    auto cip = find_cip_reply(data);
    if (!cip) return fail(cip.error_message());
    const auto reply = *cip;

    if (reply.size() < 4 || reply[0] != read_tag_reply_service) return fail("Uventet svar på variabellesing.");
    const std::size_t additional_bytes = 2 * std::size_t{reply[3]};
    if (reply.size() < 4 + additional_bytes) return fail("Avkortet CIP-status.");
    const std::uint8_t general_status = reply[2];
    if (general_status != 0) return fail(cip_status_text(general_status, reply.subspan(4, additional_bytes)));

    const auto rest = reply.subspan(4 + additional_bytes);
    if (rest.size() < 2) return fail("Datatype mangler i svaret.");
    const std::size_t type_info = rest[1];
    if (rest.size() < 2 + type_info) return fail("Avkortet datatypeinformasjon.");
    const std::uint8_t code = rest[0];
    const auto value_bytes = rest.subspan(2 + type_info);

    const data_type* type = find_type(code);
    if (!type) {
        return fail("Datatype 0x" + upper_hex(code, 2) +
                    " støttes ikke ennå. For strukturer og arrays: oppgi medlem eller indeks.");
    }
    auto text = value_text(*type, value_bytes);
    if (!text) return fail(text.error_message());
    return read_value{type->name, std::move(*text)};
}

}  // namespace zelmo::plc
