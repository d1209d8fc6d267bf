// Any text up to 256 KB as one seam message, read the way both transports read it and handed to the seam: the
// host's commands go to the real dispatcher with recording bodies, "plugin:" names to a service that walks and
// echoes its arguments. No crash, hang, sanitizer report or leak, and every call with an id is answered once.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>
#include <thread>
#include <vector>

#include "app/dispatcher.h"
#include "fuzz_options.h"
#include "shell/plugin_registry.h"
#include "shell/seam.h"
#include "shell/seam_wire.h"
#include "support/memory_credential_store.h"

namespace {

using namespace zelmo;
using json = nlohmann::ordered_json;
constexpr std::size_t max_message_bytes = 256 * 1024;

command_bodies recording_bodies() {
    command_bodies b;
    auto async_done = [](auto&&...) -> asio::awaitable<result<json>> { co_return json(nullptr); };
    auto quick_done = [](auto&&...) -> result<json> { return json(nullptr); };
    b.list_network_adapters = async_done;
    b.set_network_adapter_ipv4 = async_done;
    b.set_network_adapter_enabled = async_done;
    b.check_network_port = async_done;
    b.inspect_network_host = async_done;
    b.start_network_monitor = quick_done;
    b.read_omron_variables = async_done;
    b.open_vnc_bridge = async_done;
    b.close_vnc_bridge = quick_done;
    return b;
}

struct host {
    runtime rt{1, 1};
    null_event_sink events;
    vnc::vnc_bridges bridges;
    testing::memory_credential_store store;
    dispatcher commands{rt, events, bridges, store, recording_bodies()};
    shell::plugin_registry services;
    shell::seam seam{services, &commands};
    host() {
        services.add("plugin:test|echo", [](shell::invoke_request& r) { r.reply(r.args); });
    }
};

}  // namespace

// Inputs up to the size of one call, whatever the corpus holds so far; a -max_len on the command line still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char max_len[] = "-max_len=262144";
    zelmo::fuzz::default_flag(argc, argv, max_len);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static host* h = new host();  // lives for the whole run: its threads must not end at exit
    if (size > max_message_bytes) return 0;
    auto call = shell::read_seam_call(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!call) return 0;
    auto answered = std::make_shared<std::atomic<int>>(0);
    const bool wants_reply = call->id.has_value();
    shell::invoke_request request;
    request.name = std::move(call->name);
    request.args = std::move(call->args);
    request.window_label = "main";
    request.reply = shell::reply_channel(call->id, [answered](std::string text) {
        if (json::parse(text, nullptr, false).is_discarded()) std::abort();  // a reply must be JSON
        ++*answered;
    });
    if (!wants_reply) request.reply = [answered](result<json>) { ++*answered; };
    if (call->refusal)
        request.reply(fail(*call->refusal));
    else
        h->seam.invoke(std::move(request));
    // Async commands answer from the runtime's thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answered->load() == 0) {
        if (std::chrono::steady_clock::now() > deadline) std::abort();  // a call left unanswered
        std::this_thread::yield();
    }
    if (answered->load() != 1) std::abort();
    return 0;
}
