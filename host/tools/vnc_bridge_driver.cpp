// Opens one VNC bridge through the open_vnc_bridge command body and keeps it running, for end-to-end tests and
// benchmarks that need a bridge without the page's command channel.
//
// Usage: vnc_bridge_driver IP PORT [COUNT]
// Prints each open's answer (or error) as one JSON line, then every "vnc-bridge-error" event as a JSON line
// {"event": ..., "payload": ...}; ends when its standard input closes or on SIGTERM/SIGINT.
// ZELMO_RUNTIME_WORKERS sets the runtime's worker threads (default: the program's own choice).
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <csignal>
#include <cstdlib>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "base/runtime.h"
#include "vnc/vnc_commands.h"

namespace {

class printing_sink final : public zelmo::event_sink {
public:
    void emit(std::string_view event, nlohmann::ordered_json payload) override {
        std::lock_guard lock(mutex_);
        std::cout << nlohmann::ordered_json{{"event", event}, {"payload", std::move(payload)}}.dump() << std::endl;
    }

private:
    std::mutex mutex_;
};

boost::asio::awaitable<void> open_one(const zelmo::command_context& ctx, zelmo::vnc::vnc_bridges& bridges,
                                      std::string ip, std::uint16_t port,
                                      std::promise<zelmo::result<nlohmann::ordered_json>>& answer) {
    answer.set_value(co_await zelmo::vnc::open_vnc_bridge(ctx, bridges, std::move(ip), port));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: vnc_bridge_driver IP PORT [COUNT]\n";
        return 2;
    }
    int count = argc > 3 ? std::stoi(argv[3]) : 1;
    printing_sink events;
    zelmo::vnc::vnc_bridges bridges;
    // ZELMO_RUNTIME_WORKERS overrides the runtime's worker count (the benchmark compares threading set-ups).
    const char* workers = std::getenv("ZELMO_RUNTIME_WORKERS");
    zelmo::runtime rt(workers ? static_cast<unsigned>(std::stoul(workers)) : 0);
    zelmo::command_context ctx{rt, events, "main"};
    for (int i = 0; i < count; ++i) {
        std::promise<zelmo::result<nlohmann::ordered_json>> answer;
        boost::asio::co_spawn(rt.executor(),
                              open_one(ctx, bridges, argv[1], static_cast<std::uint16_t>(std::stoi(argv[2])), answer),
                              boost::asio::detached);
        auto reply = answer.get_future().get();
        std::cout << (reply ? reply->dump() : nlohmann::ordered_json{{"error", reply.error_message()}}.dump())
                  << std::endl;
    }
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    std::signal(SIGINT, [](int) { std::_Exit(0); });
    std::string line;
    while (std::getline(std::cin, line)) {}
    rt.stop();
    return 0;
}
