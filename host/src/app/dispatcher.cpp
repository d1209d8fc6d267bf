#include "app/dispatcher.h"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <exception>
#include <functional>
#include <utility>

#include "app/login/login_commands.h"
#include "base/command_args.h"
#include "network/network_commands.h"
#include "plc/plc_commands.h"
#include "vnc/vnc_commands.h"

// g++ 12 reports the new/delete pair of Asio's coroutine frames (awaitable_frame_base) as mismatched; it is a
// known false positive of that compiler with coroutines.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace zelmo {

using json = nlohmann::ordered_json;

namespace {

struct command_entry {
    std::string_view name;
    command_id id;
    command_kind kind;
};

constexpr auto quick = command_kind::quick;
constexpr auto task = command_kind::task;
constexpr auto keyring = command_kind::keyring;

constexpr std::array<command_entry, 13> command_table{{
    {"list_network_adapters", command_id::list_network_adapters, task},
    {"set_network_adapter_ipv4", command_id::set_network_adapter_ipv4, task},
    {"set_network_adapter_enabled", command_id::set_network_adapter_enabled, task},
    {"check_network_port", command_id::check_network_port, task},
    {"inspect_network_host", command_id::inspect_network_host, task},
    {"start_network_monitor", command_id::start_network_monitor, quick},
    {"stop_network_monitor", command_id::stop_network_monitor, quick},
    {"read_omron_variables", command_id::read_omron_variables, task},
    {"open_vnc_bridge", command_id::open_vnc_bridge, task},
    {"close_vnc_bridge", command_id::close_vnc_bridge, quick},
    {"load_login_credentials", command_id::load_login_credentials, keyring},
    {"save_login_credentials", command_id::save_login_credentials, keyring},
    {"forget_login_credentials", command_id::forget_login_credentials, keyring},
}};

constexpr bool table_in_enum_order() {
    for (std::size_t i = 0; i < command_table.size(); ++i)
        if (static_cast<std::size_t>(command_table[i].id) != i) return false;
    return true;
}
static_assert(table_in_enum_order(), "command_kind_of indexes the table by command_id");

std::string failure_text(std::string_view command, const std::exception& e) {
    return "Kommandoen " + std::string(command) + " mislyktes: " + e.what();
}

// Reads a quick command's arguments in order and runs its body, or answers the first failing argument.
result<json> run_quick(command_id id, command_args& a, const command_context& ctx, vnc::vnc_bridges& bridges,
                       const command_bodies& bodies) {
    switch (id) {
    case command_id::start_network_monitor: {
        network::monitor_args plan;
        plan.target_ips = a.text_list("targetIps");
        plan.priority_ips = a.text_list("priorityIps");
        plan.timeout_ms = a.u64("timeoutMs");
        plan.online_interval_ms = a.u64("onlineIntervalMs");
        plan.offline_interval_ms = a.u64("offlineIntervalMs");
        if (a.failed()) return fail(a.failure());
        return bodies.start_network_monitor(ctx, std::move(plan));
    }
    case command_id::stop_network_monitor: return network::stop_network_monitor();
    case command_id::close_vnc_bridge: {
        auto session_id = a.text("id");
        if (a.failed()) return fail(a.failure());
        return bodies.close_vnc_bridge(ctx, bridges, std::move(session_id));
    }
    default: return fail("Kommandoen kjøres ikke på hovedtråden.");  // unreachable: the table marks the kinds
    }
}

// A keyring command: its arguments are read at once; the returned call runs later, off the main thread.
using keyring_call = std::function<result<json>()>;
result<keyring_call> read_keyring_call(command_id id, command_args& a, login::credential_store& store) {
    switch (id) {
    case command_id::load_login_credentials:
        return keyring_call([&store] { return login::load_login_credentials(store); });
    case command_id::save_login_credentials: {
        auto [email, password] = a.text_pair("credentials", "email", "password");
        if (a.failed()) return fail(a.failure());
        login::login_credentials credentials{std::move(email), std::move(password)};
        return keyring_call([&store, credentials] { return login::save_login_credentials(store, credentials); });
    }
    case command_id::forget_login_credentials:
        return keyring_call([&store] { return login::forget_login_credentials(store); });
    default: return fail("Kommandoen bruker ikke legitimasjonslageret.");  // unreachable: the table marks the kinds
    }
}

// The same for an async command, inside its task.
asio::awaitable<result<json>> run_async(command_id id, command_args& a, const command_context& ctx,
                                        vnc::vnc_bridges& bridges, const command_bodies& bodies) {
    switch (id) {
    case command_id::list_network_adapters: co_return co_await bodies.list_network_adapters(ctx);
    case command_id::set_network_adapter_ipv4: {
        network::adapter_ipv4_args change;
        change.index = a.u32("index");
        change.dhcp = a.boolean("dhcp");
        change.ip = a.text("ip");
        change.prefix = a.u8("prefix");
        change.gateway = a.text("gateway");
        if (a.failed()) co_return fail(a.failure());
        co_return co_await bodies.set_network_adapter_ipv4(ctx, std::move(change));
    }
    case command_id::set_network_adapter_enabled: {
        auto index = a.u32("index");
        auto enabled = a.boolean("enabled");
        if (a.failed()) co_return fail(a.failure());
        co_return co_await bodies.set_network_adapter_enabled(ctx, index, enabled);
    }
    case command_id::check_network_port: {
        auto ip = a.text("ip");
        auto port = a.u16("port");
        if (a.failed()) co_return fail(a.failure());
        co_return co_await bodies.check_network_port(ctx, std::move(ip), port);
    }
    case command_id::inspect_network_host: {
        auto ip = a.text("ip");
        auto ports = a.u16_list("ports");
        auto timeout = a.u64("timeoutMs");
        if (a.failed()) co_return fail(a.failure());
        co_return co_await bodies.inspect_network_host(ctx, std::move(ip), std::move(ports), timeout);
    }
    case command_id::read_omron_variables: {
        auto ip = a.text("ip");
        auto names = a.text_list("names");
        auto timeout = a.optional_u64("timeoutMs");
        if (a.failed()) co_return fail(a.failure());
        co_return co_await bodies.read_omron_variables(ctx, std::move(ip), std::move(names), timeout);
    }
    case command_id::open_vnc_bridge: {
        auto ip = a.text("ip");
        auto port = a.u16("port");
        if (a.failed()) co_return fail(a.failure());
        co_return co_await bodies.open_vnc_bridge(ctx, bridges, std::move(ip), port);
    }
    default: co_return fail("Kommandoen kjøres ikke som oppgave.");  // unreachable: the table marks the kinds
    }
}

// One async call from handover to reply. The request lives in this frame, so the reply is sent exactly once
// unless the runtime ends first (then the call stays unanswered, as the process is ending).
asio::awaitable<void> async_task(command_id id, shell::invoke_request request, runtime& rt, event_sink& events,
                                 vnc::vnc_bridges& bridges, std::shared_ptr<const command_bodies> bodies) {
    const command_context ctx{rt, events, request.window_label};
    std::optional<result<json>> outcome;
    try {
        command_args args(request.args, request.name);
        outcome.emplace(co_await run_async(id, args, ctx, bridges, *bodies));
    } catch (const std::exception& e) {
        outcome.emplace(fail(failure_text(request.name, e)));
    }
    request.reply(std::move(*outcome));
}

}  // namespace

command_bodies command_bodies::real() {
    return {
        .list_network_adapters = network::list_network_adapters,
        .set_network_adapter_ipv4 = network::set_network_adapter_ipv4,
        .set_network_adapter_enabled = network::set_network_adapter_enabled,
        .check_network_port = network::check_network_port,
        .inspect_network_host = network::inspect_network_host,
        .start_network_monitor = network::start_network_monitor,
        .read_omron_variables = plc::read_omron_variables,
        .open_vnc_bridge = vnc::open_vnc_bridge,
        .close_vnc_bridge = vnc::close_vnc_bridge,
    };
}

std::optional<command_id> match_command(std::string_view name) {
    for (const auto& entry : command_table)
        if (entry.name == name) return entry.id;
    return std::nullopt;
}

command_kind command_kind_of(command_id id) { return command_table[static_cast<std::size_t>(id)].kind; }

bool dispatcher::dispatch(shell::invoke_request& request) {
    auto id = match_command(request.name);
    if (!id) return false;
    const auto kind = command_kind_of(*id);
    if (kind == command_kind::task) {
        asio::co_spawn(rt_.executor(), async_task(*id, std::move(request), rt_, events_, bridges_, bodies_),
                       asio::detached);
        return true;
    }
    const command_context ctx{rt_, events_, request.window_label};
    std::optional<result<json>> outcome;
    try {
        command_args args(request.args, request.name);
        if (kind == command_kind::quick) {
            outcome.emplace(run_quick(*id, args, ctx, bridges_, *bodies_));
        } else {
            auto call = read_keyring_call(*id, args, credentials_);
            if (call) {
                asio::post(keyring_calls_, [call = std::move(*call), request = std::move(request)]() mutable {
                    std::optional<result<json>> done;
                    try {
                        done.emplace(call());
                    } catch (const std::exception& e) {
                        done.emplace(fail(failure_text(request.name, e)));
                    }
                    request.reply(std::move(*done));
                });
                return true;
            }
            outcome.emplace(fail(call.error_message()));
        }
    } catch (const std::exception& e) {
        outcome.emplace(fail(failure_text(request.name, e)));
    }
    request.reply(std::move(*outcome));
    return true;
}

}  // namespace zelmo
