#include "plc/session.h"

#include <algorithm>
#include <thread>

#include "base/wall_clock.h"
#include "plc/reply_decoder.h"
#include "plc/value_format.h"

namespace zelmo::plc {

std::chrono::milliseconds overall_read_time(std::chrono::milliseconds call_timeout) {
    return std::max<std::chrono::milliseconds>(call_timeout * overall_read_time_factor, min_overall_read_time);
}

result<encapsulated_reply> send_encapsulated(plc_socket& socket, std::uint16_t command, std::uint32_t session,
                                             std::uint64_t context, std::span<const std::uint8_t> data,
                                             plc_clock::time_point deadline) {
    const auto left = deadline - plc_clock::now();
    if (left <= plc_clock::duration::zero()) return fail("Tidsfristen er utløpt.");
    if (auto written = socket.write_all(encapsulation_header(command, session, context, data), left); !written) {
        return fail(written.error_message());
    }

    std::array<std::uint8_t, encapsulation_header_bytes> header{};
    if (auto got = socket.read_exact_before(header, deadline); !got) return fail(got.error_message());
    const auto reply = parse_encapsulation_header(header);
    if (reply.command != command || reply.context != context) return fail("Uventet EtherNet/IP-svar.");
    if (reply.status != 0) return fail("EtherNet/IP avviste forespørselen (0x" + upper_hex(reply.status, 8) + ").");
    if (reply.session == 0 || (session != 0 && reply.session != session)) return fail("Ugyldig EtherNet/IP-sesjon.");
    if (reply.length > max_reply_data_bytes) {
        return fail("PLC-svaret er for stort. Les enkeltverdier eller array-elementer.");
    }

    encapsulated_reply out{reply.session, bytes(reply.length)};
    if (auto got = socket.read_exact_before(out.data, deadline); !got) return fail(got.error_message());
    return out;
}

namespace {

variable_value outcome(const std::string& name, result<read_value> read) {
    variable_value v{name, std::nullopt, std::nullopt, wall_clock_ms(), std::nullopt};
    if (read) {
        v.data_type = std::move(read->data_type);
        v.value = std::move(read->value);
    } else {
        v.error = read.error_message();
    }
    return v;
}

}  // namespace

result<std::vector<variable_value>> read_plc_variables(const plc_endpoint& endpoint,
                                                       const std::vector<std::string>& names,
                                                       const std::vector<bytes>& requests, read_timing timing) {
    const auto started = plc_clock::now();
    const auto overall_deadline = started + timing.overall;

    auto connected = plc_socket::connect(endpoint.address, endpoint.port, timing.call);
    if (!connected) return fail(connected.error_message());
    plc_socket& socket = *connected;

    auto registered = send_encapsulated(socket, register_session_command, 0, register_context, register_session_data,
                                        plc_clock::now() + timing.call);
    if (!registered) return fail(registered.error_message());
    if (!std::ranges::equal(registered->data, register_session_data)) {
        return fail("PLC-en støtter ikke forventet EtherNet/IP-versjon.");
    }
    const std::uint32_t session = registered->session;

    std::optional<std::string> connection_error;
    std::vector<variable_value> values;
    values.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        result<read_value> read = fail("");
        if (connection_error) {
            read = fail(*connection_error);
        } else if (plc_clock::now() >= overall_deadline) {
            // Not a connection error: later names test the deadline again, and the session is still closed cleanly.
            read = fail("Leserunden nådde tidsgrensen. Øk timeout eller reduser antall variabler.");
        } else {
            const auto deadline = std::min(plc_clock::now() + timing.call, overall_deadline);
            auto reply = send_encapsulated(socket, send_rr_data_command, session, read_context(i),
                                           send_rr_data(requests[i]), deadline);
            if (reply) {
                read = decode_read_reply(reply->data);
            } else {
                connection_error = reply.error_message();
                read = fail(*connection_error);
            }
        }
        values.push_back(outcome(names[i], std::move(read)));
        if (!connection_error) std::this_thread::sleep_for(pause_between_reads);
    }

    if (!connection_error) {
        // The PLC sends no reply to UnRegisterSession; a failure to send it changes nothing for the caller.
        (void)socket.write_all(encapsulation_header(unregister_session_command, session, unregister_context, {}),
                               unregister_write_timeout);
    }
    return values;
}

}  // namespace zelmo::plc
