#pragma once
// The host's thirteen commands, matched by name byte for byte. Quick commands read their arguments and run on
// the calling (main) thread before dispatch() returns; async commands move the whole request into a task on the
// shared runtime, which reads the arguments there and answers when the body ends, so their replies come in the
// order they finish. Keyring commands read their arguments on the calling thread and then run on the blocking
// pool, one at a time in the order they came: a keyring call may wait for minutes on the desktop's prompt
// (unlock or create the login keyring), and the main loop must keep painting meanwhile. A name that is none of
// the thirteen is left unanswered for the seam's not-found reply.
//
// World: dispatch() runs on the main thread. Constant after construction; the only shared state it touches is
// network::monitor_generation (atomic) and the credential store (through the keyring strand only).
#include <boost/asio/awaitable.hpp>
#include <boost/asio/strand.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/login/credential_store.h"
#include "base/command_context.h"
#include "base/events.h"
#include "base/runtime.h"
#include "network/adapter_ipv4_args.h"
#include "network/monitor_args.h"
#include "shell/invoke.h"
#include "vnc/vnc_bridges.h"

namespace zelmo {

enum class command_id {
    list_network_adapters,
    set_network_adapter_ipv4,
    set_network_adapter_enabled,
    check_network_port,
    inspect_network_host,
    start_network_monitor,
    stop_network_monitor,
    read_omron_variables,
    open_vnc_bridge,
    close_vnc_bridge,
    load_login_credentials,
    save_login_credentials,
    forget_login_credentials,
};

// The exact name match: case matters, nothing is trimmed, no prefix counts. Allocates nothing.
std::optional<command_id> match_command(std::string_view name);

enum class command_kind { quick, task, keyring };
command_kind command_kind_of(command_id id);

// The one place where the bodies of the network, PLC and VNC commands plug in. Each gets its arguments already
// read and converted; the defaults are the real bodies (tests put recording fakes here).
struct command_bodies {
    using json = nlohmann::ordered_json;
    template <class... A>
    using async_body = std::function<boost::asio::awaitable<result<json>>(const command_context&, A...)>;
    template <class... A>
    using quick_body = std::function<result<json>(const command_context&, A...)>;

    async_body<> list_network_adapters;
    async_body<network::adapter_ipv4_args> set_network_adapter_ipv4;
    async_body<std::uint32_t, bool> set_network_adapter_enabled;
    async_body<std::string, std::uint16_t> check_network_port;
    async_body<std::string, std::vector<std::uint16_t>, std::uint64_t> inspect_network_host;
    quick_body<network::monitor_args> start_network_monitor;
    async_body<std::string, std::vector<std::string>, std::optional<std::uint64_t>> read_omron_variables;
    async_body<vnc::vnc_bridges&, std::string, std::uint16_t> open_vnc_bridge;
    quick_body<vnc::vnc_bridges&, std::string> close_vnc_bridge;

    static command_bodies real();
};

class dispatcher final : public shell::command_handler {
public:
    dispatcher(runtime& rt, event_sink& events, vnc::vnc_bridges& bridges, login::credential_store& credentials,
               command_bodies bodies = command_bodies::real())
        : rt_(rt), events_(events), bridges_(bridges), credentials_(credentials),
          bodies_(std::make_shared<const command_bodies>(std::move(bodies))),
          keyring_calls_(asio::make_strand(rt.blocking_pool())) {}

    bool dispatch(shell::invoke_request& request) override;

private:
    runtime& rt_;
    event_sink& events_;
    vnc::vnc_bridges& bridges_;
    login::credential_store& credentials_;
    std::shared_ptr<const command_bodies> bodies_;  // shared with running tasks
    asio::strand<asio::thread_pool::executor_type> keyring_calls_;
};

}  // namespace zelmo
