#include <optional>

#include "network/adapter_changes.h"
#include "network/adapter_listing.h"
#include "network/elevation.h"
#include "network/network_commands.h"

namespace zelmo::network {

namespace {

// Runs `job` on the blocking pool and leaves its result in `out`. Not a coroutine itself, and the job that
// crosses to the pool holds only references into the awaiting frame: g++ 12 can destroy a non-trivial object
// handed to a coroutine twice (a lambda argument, a lambda's captures), and co_spawn needs a
// default-constructible value, which result<T> is not.
template <class T, class F>
awaitable<bool> on_blocking_pool(runtime& rt, F& job, std::optional<result<T>>& out) {
    return rt.run_blocking([&job, &out] {
        out.emplace(job());
        return true;
    });
}

// Blocking: the change through the root helper.
status run_change(const result<std::vector<std::string>>& args) {
    if (!args) return fail(args.error_message());
    return run_elevated(default_elevation(), *args);
}

// Blocking: the listing in the seam's JSON type, which keeps no key order; the page reads fields by name.
result<json> listing() {
    auto list = list_adapters();
    if (!list) return fail(list.error_message());
    return json::parse(list->dump());
}

}  // namespace

awaitable<result<json>> list_network_adapters(const command_context& ctx) {
    std::optional<result<json>> out;
    auto job = [] { return listing(); };
    co_await on_blocking_pool(ctx.rt, job, out);
    co_return std::move(*out);
}

awaitable<result<json>> set_network_adapter_ipv4(const command_context& ctx, std::uint32_t index, bool dhcp,
                                                 std::string ip, std::uint8_t prefix, std::string gateway) {
    // Every value is checked here, before anything is started.
    auto args = ipv4_change_args(index, dhcp, ip, prefix, gateway);
    if (!args) co_return fail(args.error_message());
    std::optional<status> out;
    auto job = [&args] { return run_change(args); };
    co_await on_blocking_pool(ctx.rt, job, out);
    if (!*out) co_return fail(out->error_message());
    co_return json(nullptr);
}

awaitable<result<json>> set_network_adapter_enabled(const command_context& ctx, std::uint32_t index, bool enabled) {
    auto args = enabled_change_args(index, enabled);
    if (!args) co_return fail(args.error_message());
    std::optional<status> out;
    auto job = [&args] { return run_change(args); };
    co_await on_blocking_pool(ctx.rt, job, out);
    if (!*out) co_return fail(out->error_message());
    co_return json(nullptr);
}

}  // namespace zelmo::network
