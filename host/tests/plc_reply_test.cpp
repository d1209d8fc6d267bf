// Decoding of Read Tag replies and the EtherNet/IP frames around the requests, from byte strings.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>

#include "plc/frames.h"
#include "plc/reply_decoder.h"
#include "plc/request_path.h"
#include "plc/value_format.h"
#include "support/hex_bytes.h"

namespace zelmo::plc {
namespace {

using test::hex;

// The common packet format with a null address item and the CIP reply in the unconnected data item.
bytes wrap(const bytes& cip) {
    bytes out = hex("00 00 00 00 00 00 02 00 00 00 00 00 B2 00");
    out.push_back(static_cast<std::uint8_t>(cip.size()));
    out.push_back(static_cast<std::uint8_t>(cip.size() >> 8));
    out.insert(out.end(), cip.begin(), cip.end());
    return out;
}

std::string outcome(const bytes& data) {
    auto r = decode_read_reply(data);
    return r ? r->data_type + " " + r->value : "error: " + r.error_message();
}

const std::string missing_variable =
    "Variabelen finnes ikke eller er ikke publisert. Kontroller navn og Network Publish i Sysmac Studio.";

TEST(PlcReplyDecoder, EveryDataType) {
    const struct {
        std::string cip;
        std::string expected;
    } cases[] = {
        {"CC 00 00 00 C1 00 00 01", "BOOL TRUE"},
        {"CC 00 00 00 C1 00 01", "BOOL TRUE"},
        {"CC 00 00 00 C1 00 00", "BOOL FALSE"},
        {"CC 00 00 00 C1 00 00 00", "BOOL FALSE"},
        {"CC 00 00 00 C2 00 80", "SINT -128"},
        {"CC 00 00 00 C2 00 7F", "SINT 127"},
        {"CC 00 00 00 C3 00 00 80", "INT -32768"},
        {"CC 00 00 00 C3 00 39 30", "INT 12345"},
        {"CC 00 00 00 C4 00 FF FF FF FF", "DINT -1"},
        {"CC 00 00 00 C5 00 00 00 00 00 00 00 00 80", "LINT -9223372036854775808"},
        {"CC 00 00 00 C6 00 FF", "USINT 255"},
        {"CC 00 00 00 C7 00 FF FF", "UINT 65535"},
        {"CC 00 00 00 C8 00 FF FF FF FF", "UDINT 4294967295"},
        {"CC 00 00 00 C9 00 FF FF FF FF FF FF FF FF", "ULINT 18446744073709551615"},
        {"CC 00 00 00 CA 00 00 00 80 3F", "REAL 1"},
        {"CC 00 00 00 CA 00 00 00 C0 BF", "REAL -1.5"},
        {"CC 00 00 00 CB 00 00 00 00 00 00 00 E0 3F", "LREAL 0.5"},
        {"CC 00 00 00 D0 00 05 00 48 65 6C 6C 6F", "STRING Hello"},
        {"CC 00 00 00 D0 00 04 00 C3 A6 C3 B8 00 00", "STRING \xC3\xA6\xC3\xB8"},  // bytes after the text ignored
        {"CC 00 00 00 D1 00 FF", "BYTE 255"},
        {"CC 00 00 00 D2 00 34 12", "WORD 4660"},
        {"CC 00 00 00 D3 00 FF FF FF FF", "DWORD 4294967295"},
        {"CC 00 00 00 D4 00 01 00 00 00 00 00 00 00", "LWORD 1"},
        {"CC 00 00 00 C4 02 AA BB 2A 00 00 00", "DINT 42"},  // additional type information skipped
        {"CC 00 00 01 11 22 C4 00 07 00 00 00", "DINT 7"},   // additional status before the type
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(wrap(hex(c.cip))), c.expected) << c.cip;

    auto empty = decode_read_reply(wrap(hex("CC 00 00 00 D0 00 00 00")));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->data_type, "STRING");
    EXPECT_EQ(empty->value, "");
}

TEST(PlcReplyDecoder, ValueAndStatusErrors) {
    const struct {
        std::string cip;
        std::string error;
    } cases[] = {
        {"CC 00 05 00", missing_variable + " CIP 0x05, tilleggsstatus []."},
        {"CC 00 05 01 00 00", missing_variable + " CIP 0x05, tilleggsstatus [00, 00]."},
        {"CC 00 04 00", missing_variable + " CIP 0x04, tilleggsstatus []."},
        {"CC 00 16 00", missing_variable + " CIP 0x16, tilleggsstatus []."},
        {"CC 00 1E 01 34 12", "PLC-en avviste lesingen. CIP 0x1E, tilleggsstatus [34, 12]."},
        {"CC 00 06 00",
         "Svaret er for stort. Les ett array-element eller ett strukturmedlem. CIP 0x06, tilleggsstatus []."},
        {"CC 00 08 00", "PLC-en støtter ikke denne lesetjenesten. CIP 0x08, tilleggsstatus []."},
        {"CC 00 0F 02 01 02 0A 0B",
         "PLC-en tillater ikke tilgang til variabelen. CIP 0x0F, tilleggsstatus [01, 02, 0A, 0B]."},
        {"CC 00 00", "Uventet svar på variabellesing."},
        {"CD 00 00 00 C4 00 01 00 00 00", "Uventet svar på variabellesing."},
        {"CC 00 05 02 00 00", "Avkortet CIP-status."},
        {"CC 00 00 00", "Datatype mangler i svaret."},
        {"CC 00 00 00 C4", "Datatype mangler i svaret."},
        {"CC 00 00 00 C4 02 00", "Avkortet datatypeinformasjon."},
        {"CC 00 00 00 A0 02 11 22 01 02",
         "Datatype 0xA0 støttes ikke ennå. For strukturer og arrays: oppgi medlem eller indeks."},
        {"CC 00 00 00 CC 00 01",
         "Datatype 0xCC støttes ikke ennå. For strukturer og arrays: oppgi medlem eller indeks."},
        {"CC 00 00 00 C1 00 00 00 00", "Uventet BOOL-lengde."},
        {"CC 00 00 00 C1 00", "Uventet BOOL-lengde."},
        {"CC 00 00 00 CA 00 00 00 00 00 00 00 00 00", "Uventet verdilengde. Les én enkeltverdi."},
        {"CC 00 00 00 C4 00 01 00 00", "Uventet verdilengde. Les én enkeltverdi."},
        {"CC 00 00 00 D0 00 05", "Avkortet STRING-verdi."},
        {"CC 00 00 00 D0 00 05 00 61 62 63 64", "Avkortet STRING-verdi."},
        {"CC 00 00 00 D0 00 02 00 C3 28", "Tekstkodingen støttes ikke."},
        {"CC 00 00 00 D0 00 02 00 C0 80", "Tekstkodingen støttes ikke."},     // overlong
        {"CC 00 00 00 D0 00 03 00 ED A0 80", "Tekstkodingen støttes ikke."},  // surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(wrap(hex(c.cip))), "error: " + c.error) << c.cip;
}

TEST(PlcReplyDecoder, CommonPacketFormat) {
    const std::string dint = "CC 00 00 00 C4 00 2A 00 00 00";
    const struct {
        std::string data;
        std::string expected;
    } cases[] = {
        {"00 00 00 00 00 00 02 00 00 00 00 00 B2 00 0A 00 " + dint, "DINT 42"},
        {"00 00 00 00 00 00 02 00 B2 00 0A 00 " + dint + " 00 00 00 00", "DINT 42"},  // items in the other order
        {"00 00 00 00 FF FF 03 00 00 00 00 00 34 12 02 00 AB CD B2 00 0A 00 " + dint, "DINT 42"},  // unknown item
        {"00 00 00 00 00 00 02 00 00 00 00 00 B2 00 0A 00 " + dint + " 00",
         "error: Uventede ekstra data i PLC-svaret."},
        {"00 00 00 00 00 00 02 00 00 00 00 00 34 12 00 00", "error: CIP-svar mangler."},
        {"00 00 00 00 00 00 02 00 B2 00 0A 00 " + dint + " B2 00 0A 00 " + dint, "error: Flere uventede CIP-svar."},
        {"00 00 00 00 00 00 00 00", "error: CIP-svar mangler."},
        {"00 00 00 00 00 00 00 00 00", "error: Uventede ekstra data i PLC-svaret."},
        {"00 00 00 00 00 00 01", "error: Ufullstendig EtherNet/IP-svar."},
        {"01 00 00 00 00 00 02 00 00 00 00 00 B2 00 0A 00 " + dint, "error: Ufullstendig EtherNet/IP-svar."},
        {"00 00 00 00 00 00 02 00 00 00 00 00 B2 00", "error: Ufullstendig pakkefelt."},
        {"00 00 00 00 00 00 01 00 B2 00 0B 00 " + dint, "error: Avkortet pakkefelt."},
        {"00 00 00 00 00 00 02 00 B2 00 0A 00 " + dint, "error: Ufullstendig pakkefelt."},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(hex(c.data)), c.expected) << c.data;

    // The reference reply of a DINT −1, 26 bytes.
    EXPECT_EQ(outcome(hex("00 00 00 00 00 00 02 00 00 00 00 00 b2 00 0a 00 cc 00 00 00 c4 00 ff ff ff ff")), "DINT -1");
}

TEST(PlcValueFormat, ShortestRoundTripWithoutExponent) {
    const struct {
        double value;
        bool single;
        std::string text;
    } cases[] = {
        {1.0, true, "1"},
        {0.5, true, "0.5"},
        {0.1, true, "0.1"},
        {1.0 / 3.0, true, "0.33333334"},
        {1.0 / 3.0, false, "0.3333333333333333"},
        {1e20, true, "100000000000000000000"},
        {1e20, false, "100000000000000000000"},
        {1e23, false, "100000000000000000000000"},
        {16777216.0, true, "16777216"},
        {0.000123, true, "0.000123"},
        {1e-7, true, "0.0000001"},
        {1e-7, false, "0.0000001"},
        {-0.0, true, "-0"},
        {-0.0, false, "-0"},
        {-2.25, false, "-2.25"},
        {0.1, false, "0.1"},
        {123456.789, false, "123456.789"},
        {std::numeric_limits<double>::infinity(), false, "inf"},
        {-std::numeric_limits<double>::infinity(), true, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), false, "NaN"},
        {-std::numeric_limits<double>::quiet_NaN(), true, "NaN"},
    };
    for (const auto& c : cases) {
        const std::string text = c.single ? format_real(static_cast<float>(c.value)) : format_real(c.value);
        EXPECT_EQ(text, c.text) << c.value << (c.single ? " as REAL" : " as LREAL");
    }
    // Extremes stay positional and read back exactly.
    const double tiny = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(std::strtod(format_real(tiny).c_str(), nullptr), tiny);
    EXPECT_EQ(format_real(std::numeric_limits<double>::max()).size(), 309u);
    EXPECT_EQ(std::strtof(format_real(std::numeric_limits<float>::denorm_min()).c_str(), nullptr),
              std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(format_real(std::numeric_limits<float>::max()), "340282350000000000000000000000000000000");
}

TEST(PlcFrames, GoldenFrames) {
    EXPECT_EQ(encapsulation_header(register_session_command, 0, register_context, register_session_data),
              hex("65 00 04 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00"));

    auto request = build_read_request("Motor.Speed");
    ASSERT_TRUE(request);
    EXPECT_EQ(encapsulation_header(send_rr_data_command, 0x11223344, read_context(0), send_rr_data(*request)),
              hex("6f 00 24 00 44 33 22 11 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 "
                  "00 00 00 00 03 00 02 00 00 00 00 00 b2 00 14 00 "
                  "4c 08 91 05 4d 6f 74 6f 72 00 91 05 53 70 65 65 64 00 01 00"));

    EXPECT_EQ(encapsulation_header(unregister_session_command, 0x11223344, unregister_context, {}),
              hex("66 00 00 00 44 33 22 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));

    const auto header = hex("6F 00 00 10 78 56 34 12 69 00 00 00 05 04 03 02 01 00 00 80 00 00 00 00");
    const auto fields = parse_encapsulation_header(std::span<const std::uint8_t, 24>(header.data(), 24));
    EXPECT_EQ(fields.command, 0x6F);
    EXPECT_EQ(fields.length, 4096);
    EXPECT_EQ(fields.session, 0x12345678u);
    EXPECT_EQ(fields.status, 0x69u);
    EXPECT_EQ(fields.context, 0x8000000102030405ull);
}

}  // namespace
}  // namespace zelmo::plc
