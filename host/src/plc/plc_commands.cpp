#include "plc/plc_commands.h"

#include <exception>

#include "base/ipv4_rules.h"
#include "plc/read_job.h"
#include "plc/request_path.h"

namespace zelmo::plc {
namespace {

constexpr std::uint64_t default_timeout_ms = 3000;
constexpr std::uint64_t min_timeout_ms = 1000;
constexpr std::uint64_t max_timeout_ms = 60000;

}  // namespace

boost::asio::awaitable<result<nlohmann::ordered_json>> read_omron_variables(const command_context& ctx, std::string ip,
                                                                            std::vector<std::string> names,
                                                                            std::optional<std::uint64_t> timeout_ms) {
    const std::uint64_t t = timeout_ms.value_or(default_timeout_ms);
    if (t < min_timeout_ms || t > max_timeout_ms) co_return fail("Timeout må være mellom 1 og 60 sekunder.");
    const auto address = parse_strict_ipv4(ip);
    if (!address) co_return fail("Ugyldig IPv4-adresse.");
    if (!is_private_ipv4(*address)) co_return fail("Bruk en privat IPv4-adresse.");
    if (names.empty() || names.size() > max_names_per_read) co_return fail("Oppgi mellom 1 og 64 variabler.");
    auto requests = build_read_requests(names);
    if (!requests) co_return fail(requests.error_message());

    // The job owns copies of everything it reads: it runs on another thread while this frame is suspended.
    auto job = [endpoint = plc_endpoint{*address, enip_port}, names, requests = std::move(requests.value()),
                timing = read_timing{std::chrono::milliseconds{t}, overall_read_time(std::chrono::milliseconds{t})}]()
        -> result<std::vector<variable_value>> { return read_plc_job(endpoint, names, requests, timing); };
    try {
        auto read = co_await ctx.rt.run_blocking(std::move(job));
        if (!read) co_return fail(read.error_message());
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& value : read.value()) out.push_back(to_json(value));
        co_return out;
    } catch (const std::exception& e) {
        co_return fail(e.what());
    }
}

}  // namespace zelmo::plc
