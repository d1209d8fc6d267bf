#include "network/adapter_changes.h"
#include "network/adapter_listing.h"
#include "network/elevation.h"
#include "network/network_commands.h"

namespace zelmo::network {

namespace {

// Blocking: the change through the root helper.
status run_change(const result<std::vector<std::string>>& args) {
    if (!args) return fail(args.error_message());
    return run_elevated(default_elevation(), *args);
}

// Blocking: a change through the root helper; null on success.
result<json> change(const result<std::vector<std::string>>& args) {
    auto done = run_change(args);
    if (!done) return fail(done.error_message());
    return json(nullptr);
}

}  // namespace

// The jobs handed to the blocking pool capture by reference only: g++ 12 can destroy a non-trivial object
// handed to a coroutine twice.
awaitable<result<json>> list_network_adapters(const command_context& ctx) {
    co_return co_await ctx.rt.run_blocking([] { return list_adapters(); });
}

awaitable<result<json>> set_network_adapter_ipv4(const command_context& ctx, adapter_ipv4_args values) {
    // Every value is checked here, before anything is started.
    auto args = ipv4_change_args(values);
    if (!args) co_return fail(args.error_message());
    co_return co_await ctx.rt.run_blocking([&args] { return change(args); });
}

awaitable<result<json>> set_network_adapter_enabled(const command_context& ctx, std::uint32_t index, bool enabled) {
    auto args = enabled_change_args(index, enabled);
    if (!args) co_return fail(args.error_message());
    co_return co_await ctx.rt.run_blocking([&args] { return change(args); });
}

}  // namespace zelmo::network
