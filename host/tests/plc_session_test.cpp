// The EtherNet/IP session and read loop against the scripted responder on loopback.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "base/wall_clock.h"
#include "plc/request_path.h"
#include "plc/session.h"
#include "support/enip_responder.h"

namespace zelmo::plc {
namespace {

using namespace std::chrono_literals;
using test::byte_string;
using test::cip_value;
using test::enip_frame;
using test::enip_reply_plan;
using test::enip_responder;

const std::string closed_text = "PLC-en lukket forbindelsen.";
const std::string timeout_text = "PLC-en svarte ikke innen tidsfristen.";
const std::string round_over_text = "Leserunden nådde tidsgrensen. Øk timeout eller reduser antall variabler.";

result<std::vector<variable_value>> read(const enip_responder& plc, const std::vector<std::string>& names,
                                         read_timing timing = {1000ms, 20000ms}) {
    auto requests = build_read_requests(names);
    if (!requests) return fail(requests.error_message());
    return read_plc_variables(plc_endpoint{{127, 0, 0, 1}, plc.port()}, names, *requests, timing);
}

// "TYPE value" or "error: text" per entry, for compact comparisons.
std::vector<std::string> outcomes(const std::vector<variable_value>& values) {
    std::vector<std::string> out;
    for (const auto& v : values) {
        EXPECT_NE(v.error.has_value(), v.data_type.has_value()) << v.name;
        EXPECT_EQ(v.data_type.has_value(), v.value.has_value()) << v.name;
        out.push_back(v.error ? "error: " + *v.error : *v.data_type + " " + *v.value);
    }
    return out;
}

std::vector<enip_frame> frames_after_close(enip_responder& plc) {
    EXPECT_TRUE(plc.wait_for_disconnect(5s));
    return plc.frames();
}

std::size_t count_command(const std::vector<enip_frame>& frames, std::uint16_t command) {
    return static_cast<std::size_t>(
        std::count_if(frames.begin(), frames.end(), [&](const enip_frame& f) { return f.command == command; }));
}

void add_five_variables(enip_responder& plc) {
    for (int i = 1; i <= 5; ++i) plc.set_variable("V" + std::to_string(i), cip_value(0xC4, {std::uint8_t(i), 0, 0, 0}));
}

const std::vector<std::string> five_names = {"V1", "V2", "V3", "V4", "V5"};

TEST(PlcSession, RegistersReadsInOrderAndUnregisters) {
    enip_responder plc;
    plc.set_variable("Motor.Speed", cip_value(0xCA, {0x00, 0x00, 0xC0, 0x3F}));
    plc.set_variable("Values[3]", cip_value(0xC4, {0xFF, 0xFF, 0xFF, 0xFF}));
    plc.set_variable("Name", cip_value(0xD0, {0x02, 0x00, 'o', 'k'}));

    const std::uint64_t before = wall_clock_ms();
    auto values = read(plc, {"Motor.Speed", "Values[3]", "Missing", "Name", "Motor.Speed"});
    ASSERT_TRUE(values) << values.error_message();
    EXPECT_EQ(outcomes(*values),
              (std::vector<std::string>{"REAL 1.5", "DINT -1",
                                        "error: Variabelen finnes ikke eller er ikke publisert. Kontroller navn og "
                                        "Network Publish i Sysmac Studio. CIP 0x05, tilleggsstatus [00, 00].",
                                        "STRING ok", "REAL 1.5"}));
    EXPECT_EQ((*values)[2].name, "Missing");
    for (const auto& v : *values) EXPECT_GE(v.read_at_ms, before);

    const auto frames = frames_after_close(plc);
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames[0].command, register_session_command);
    EXPECT_EQ(frames[0].session, 0u);
    EXPECT_EQ(frames[0].context, 1u);
    EXPECT_EQ(frames[0].data, (byte_string{1, 0, 0, 0}));
    const char* symbols[] = {"Motor.Speed", "Values[3]", "Missing", "Name", "Motor.Speed"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(frames[1 + i].command, send_rr_data_command);
        EXPECT_EQ(frames[1 + i].session, enip_responder::default_session);
        EXPECT_EQ(frames[1 + i].context, 2 + i);
        EXPECT_EQ(frames[1 + i].symbol, symbols[i]);
    }
    EXPECT_EQ(frames[6].command, unregister_session_command);
    EXPECT_EQ(frames[6].session, enip_responder::default_session);
    EXPECT_EQ(frames[6].context, 0u);
    EXPECT_TRUE(frames[6].data.empty());
}

// A failing SendRRData exchange at the third of five names: the first two keep their values, the third and all
// later names carry the failure, nothing more is sent, and the session is not unregistered.
TEST(PlcSession, ConnectionFailureFromOneNameOn) {
    const struct {
        const char* what;
        enip_reply_plan plan;
        std::string text;
    } cases[] = {
        {"close", {.what = enip_reply_plan::action::close}, closed_text},
        {"earlier context", {.context = 3}, "Uventet EtherNet/IP-svar."},
        {"status", {.status = 0x69}, "EtherNet/IP avviste forespørselen (0x00000069)."},
        {"other session", {.session = 0x55}, "Ugyldig EtherNet/IP-sesjon."},
        {"zero session", {.session = 0}, "Ugyldig EtherNet/IP-sesjon."},
        {"oversize",
         {.data = byte_string(4097, 0)},
         "PLC-svaret er for stort. Les enkeltverdier eller array-elementer."},
        {"silence", {.what = enip_reply_plan::action::silence}, timeout_text},
        {"short data", {.data = byte_string(10, 0), .length = 20}, timeout_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enip_responder plc;
        add_five_variables(plc);
        plc.set_read_plan([&](std::size_t i) { return i == 2 ? c.plan : enip_reply_plan{}; });
        auto values = read(plc, five_names, {300ms, 20000ms});
        ASSERT_TRUE(values) << values.error_message();
        EXPECT_EQ(outcomes(*values), (std::vector<std::string>{"DINT 1", "DINT 2", "error: " + c.text,
                                                               "error: " + c.text, "error: " + c.text}));
        const auto frames = frames_after_close(plc);
        EXPECT_EQ(count_command(frames, send_rr_data_command), 3u);
        EXPECT_EQ(count_command(frames, unregister_session_command), 0u);
    }
}

TEST(PlcSession, PlcClosesAfterTheSecondOfFiveReplies) {
    enip_responder plc;
    add_five_variables(plc);
    plc.set_read_plan([](std::size_t i) {
        return enip_reply_plan{.what =
                                   i == 1 ? enip_reply_plan::action::reply_then_close : enip_reply_plan::action::reply};
    });
    auto values = read(plc, five_names);
    ASSERT_TRUE(values) << values.error_message();
    EXPECT_EQ(outcomes(*values), (std::vector<std::string>{"DINT 1", "DINT 2", "error: " + closed_text,
                                                           "error: " + closed_text, "error: " + closed_text}));
    const auto frames = frames_after_close(plc);
    EXPECT_EQ(count_command(frames, unregister_session_command), 0u);
}

TEST(PlcSession, LargestReplyIsAccepted) {
    enip_responder plc;
    // 16 bytes of packet format + 4 of CIP header + 2 of type + 2 of length + 4072 characters = 4096.
    byte_string text = {0xCC, 0x00, 0x00, 0x00, 0xD0, 0x00, 0xE8, 0x0F};
    text.resize(text.size() + 4072, 'x');
    ASSERT_EQ(test::rr_reply_data(text).size(), 4096u);
    plc.set_variable("Big", text);
    auto values = read(plc, {"Big"});
    ASSERT_TRUE(values) << values.error_message();
    ASSERT_EQ(values->size(), 1u);
    EXPECT_EQ((*values)[0].value, std::string(4072, 'x'));
}

TEST(PlcSession, SessionSetUpFailuresFailTheRead) {
    const struct {
        const char* what;
        enip_reply_plan plan;
        std::string text;
    } cases[] = {
        {"options set", {.data = byte_string{1, 0, 1, 0}}, "PLC-en støtter ikke forventet EtherNet/IP-versjon."},
        {"two bytes", {.data = byte_string{1, 0}}, "PLC-en støtter ikke forventet EtherNet/IP-versjon."},
        {"version 2", {.data = byte_string{2, 0, 0, 0}}, "PLC-en støtter ikke forventet EtherNet/IP-versjon."},
        {"handle 0", {.session = 0}, "Ugyldig EtherNet/IP-sesjon."},
        {"status", {.status = 0x01}, "EtherNet/IP avviste forespørselen (0x00000001)."},
        {"context", {.context = 0}, "Uventet EtherNet/IP-svar."},
        {"close", {.what = enip_reply_plan::action::close}, closed_text},
        {"silence", {.what = enip_reply_plan::action::silence}, timeout_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enip_responder plc;
        plc.set_register_plan(c.plan);
        auto values = read(plc, {"A", "B"}, {300ms, 20000ms});
        ASSERT_FALSE(values);
        EXPECT_EQ(values.error_message(), c.text);
        const auto frames = frames_after_close(plc);
        ASSERT_EQ(frames.size(), 1u);  // nothing after the RegisterSession
        EXPECT_EQ(frames[0].command, register_session_command);
    }
}

TEST(PlcSession, RefusedConnection) {
    // A port that was just free: bound, then closed without listening.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);

    auto requests = build_read_requests({"A"});
    auto values =
        read_plc_variables(plc_endpoint{{127, 0, 0, 1}, ntohs(addr.sin_port)}, {"A"}, *requests, {1000ms, 20000ms});
    ASSERT_FALSE(values);
    EXPECT_EQ(values.error_message(),
              "EtherNet/IP-forbindelsen ble avvist. Kontroller TCP-port 44818 og PLC-oppsettet.");
}

// A listener whose accept queue is full drops further connection attempts, so the connect gets no answer.
TEST(PlcSession, UnansweredConnectTimesOut) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    std::this_thread::sleep_for(50ms);

    auto requests = build_read_requests({"A"});
    auto values =
        read_plc_variables(plc_endpoint{{127, 0, 0, 1}, ntohs(addr.sin_port)}, {"A"}, *requests, {300ms, 20000ms});
    ASSERT_FALSE(values);
    EXPECT_EQ(values.error_message(), timeout_text);
    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

TEST(PlcSession, OverallTime) {
    EXPECT_EQ(overall_read_time(1000ms), 20000ms);
    EXPECT_EQ(overall_read_time(3000ms), 21000ms);
    EXPECT_EQ(overall_read_time(60000ms), 420000ms);
}

// The overall deadline already passed before the first request: no request goes out, every name gets the round
// text, and the session is closed cleanly.
TEST(PlcSession, OverallDeadlineBetweenRequests) {
    enip_responder plc;
    add_five_variables(plc);
    auto values = read(plc, five_names, {1000ms, 0ms});
    ASSERT_TRUE(values) << values.error_message();
    EXPECT_EQ(outcomes(*values), std::vector<std::string>(5, "error: " + round_over_text));
    const auto frames = frames_after_close(plc);
    EXPECT_EQ(count_command(frames, send_rr_data_command), 0u);
    EXPECT_EQ(count_command(frames, unregister_session_command), 1u);
}

// The overall deadline passes while a reply is awaited: that is a connection failure from that name on.
TEST(PlcSession, OverallDeadlineDuringARequest) {
    enip_responder plc;
    add_five_variables(plc);
    plc.set_read_plan([](std::size_t i) { return enip_reply_plan{.delay = i == 1 ? 800ms : 0ms}; });
    auto values = read(plc, five_names, {5000ms, 400ms});
    ASSERT_TRUE(values) << values.error_message();
    EXPECT_EQ(outcomes(*values), (std::vector<std::string>{"DINT 1", "error: " + timeout_text, "error: " + timeout_text,
                                                           "error: " + timeout_text, "error: " + timeout_text}));
    EXPECT_EQ(count_command(frames_after_close(plc), unregister_session_command), 0u);
}

// Slow replies under a short overall deadline: values first, then one of the two deadline texts for the rest,
// and still one entry per name.
TEST(PlcSession, SlowPlcEndsTheRoundWithOneEntryPerName) {
    enip_responder plc;
    add_five_variables(plc);
    plc.set_read_plan([](std::size_t) { return enip_reply_plan{.delay = 150ms}; });
    auto values = read(plc, {"V1", "V2", "V3", "V4", "V5", "V1", "V2", "V3", "V4", "V5"}, {1000ms, 500ms});
    ASSERT_TRUE(values) << values.error_message();
    const auto got = outcomes(*values);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[0], "DINT 1");
    std::size_t first_error = 0;
    while (first_error < got.size() && got[first_error].rfind("error: ", 0) != 0) ++first_error;
    ASSERT_GE(first_error, 1u);
    ASSERT_LT(first_error, 10u);
    const std::string tail = got[first_error];
    EXPECT_TRUE(tail == "error: " + round_over_text || tail == "error: " + timeout_text) << tail;
    for (std::size_t i = first_error; i < got.size(); ++i) EXPECT_EQ(got[i], tail);
    const auto frames = frames_after_close(plc);
    EXPECT_EQ(count_command(frames, unregister_session_command), tail == "error: " + round_over_text ? 1u : 0u);
}

}  // namespace
}  // namespace zelmo::plc
