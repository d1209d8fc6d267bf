// Benchmarks of the network probes against their usual peers, inside the test network of scripts/testnet
// (run through bench/probes/run):
//   inspector  the host inspector against `nmap -sT` on the same ports of one test host that has open,
//              closed and silent ports;
//   sweep      the ping monitor's first round over both automation /24s against the same `ping` runs started
//              48 at a time by `xargs -P48`, and against the bound of the monitor's schedule (one time-out per
//              batch of 48); wall time and CPU time (ours, the children's included) of each.
// Prints the times and their ratio; exits non-zero only when the set-up fails, never on the figures.
#include <sys/resource.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/command_context.h"
#include "base/runtime.h"
#include "network/network_commands.h"
#include "network/ping_monitor.h"
#include "network/ping_probe.h"
#include "network/process_runner.h"
#include "support/recording_sink.h"
#include "support/tcp_listeners.h"
#include "support/test_network.h"

namespace {

using namespace zelmo;
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

double seconds_since(steady::time_point start) { return std::chrono::duration<double>(steady::now() - start).count(); }

std::string join(const std::vector<std::uint16_t>& ports) {
    std::string out;
    for (auto p : ports) out += (out.empty() ? "" : ",") + std::to_string(p);
    return out;
}

int bench_inspector(int rounds) {
    const std::string target = test::live_host_a;
    // 8 open, 8 silent (full accept queue), 24 closed.
    std::vector<std::unique_ptr<test::open_listener>> open;
    std::vector<std::unique_ptr<test::silent_listener>> silent;
    std::vector<std::uint16_t> ports, open_ports;
    test::in_test_hosts([&] {
        for (std::uint16_t p = 20000; p < 20008; ++p) open.push_back(std::make_unique<test::open_listener>(target, p));
        for (std::uint16_t p = 20008; p < 20016; ++p)
            silent.push_back(std::make_unique<test::silent_listener>(target, p));
    });
    for (std::uint16_t p = 20000; p < 20040; ++p) ports.push_back(p);
    for (std::uint16_t p = 20000; p < 20008; ++p) open_ports.push_back(p);
    const std::uint64_t timeout_ms = 1200;  // the page's connect time-out

    runtime rt;
    null_event_sink events;
    command_context ctx{rt, events, "main"};

    std::cout << "inspector vs nmap -sT: " << ports.size() << " ports on " << target
              << " (8 open, 8 silent, 24 closed), connect time-out " << timeout_ms << " ms\n";
    double ours_total = 0, nmap_total = 0, nmap_t4_total = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = steady::now();
        auto wrapped = [&]() -> boost::asio::awaitable<std::optional<result<nlohmann::ordered_json>>> {
            co_return co_await network::inspect_network_host(ctx, target, ports, timeout_ms);
        };
        auto reply = *boost::asio::co_spawn(rt.executor(), wrapped(), boost::asio::use_future).get();
        double ours = seconds_since(start);
        if (!reply.ok()) {
            std::cerr << "inspector failed: " << reply.error_message() << "\n";
            return 1;
        }
        std::vector<std::uint16_t> found;
        for (const auto& p : (*reply)["openPorts"]) found.push_back(p["port"]);

        auto run_nmap = [&](std::vector<std::string> extra) -> std::optional<double> {
            std::vector<std::string> args{"-sT", "-Pn", "-n", "-p", join(ports), "-oG", "-"};
            args.insert(args.end(), extra.begin(), extra.end());
            args.push_back(target);
            auto t0 = steady::now();
            auto ran = network::run_process("nmap", args);
            double took = seconds_since(t0);
            if (!ran || ran->exit_code != 0) return std::nullopt;
            std::size_t open_count = 0;
            for (std::size_t at = 0; (at = ran->out.find("/open/", at)) != std::string::npos; ++at) ++open_count;
            if (open_count != open_ports.size()) std::cout << "  nmap saw " << open_count << " open ports\n";
            return took;
        };
        auto nmap = run_nmap({});
        auto nmap_t4 = run_nmap({"-T4"});
        if (!nmap || !nmap_t4) {
            std::cerr << "nmap failed (is it installed?)\n";
            return 1;
        }
        std::printf("  round %d: inspector %.2f s (%s open ports), nmap -sT %.2f s, nmap -sT -T4 %.2f s\n", round + 1,
                    ours, found == open_ports ? "same" : "DIFFERENT", *nmap, *nmap_t4);
        ours_total += ours;
        nmap_total += *nmap;
        nmap_t4_total += *nmap_t4;
    }
    std::printf("  mean: inspector %.2f s, nmap %.2f s, nmap -T4 %.2f s; inspector/nmap %.2f, inspector/nmap-T4 %.2f\n",
                ours_total / rounds, nmap_total / rounds, nmap_t4_total / rounds, ours_total / nmap_total,
                ours_total / nmap_t4_total);
    return 0;
}

// CPU seconds (user + system) of this process and of its waited-for children, which is where every probe's
// ping and the xargs run land.
double cpu_seconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        ::getrusage(who, &u);
        total += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

struct timed_run {
    double seconds = 0;
    double cpu = 0;
};

// The monitor's first round over `targets`: from the start until every target has a result.
std::optional<timed_run> sweep_with_monitor(runtime& rt, const std::vector<std::string>& targets,
                                            std::uint64_t timeout_ms, std::size_t& reachable) {
    // Every round gets its own sink, kept to the end: a stopped monitor may still finish a batch into it.
    static std::vector<std::unique_ptr<test::recording_sink>> sinks;
    auto& sink = *sinks.emplace_back(std::make_unique<test::recording_sink>());
    command_context ctx{rt, sink, "main"};
    const double cpu0 = cpu_seconds();
    const auto start = steady::now();
    auto started = network::start_network_monitor(ctx, {targets, {}, timeout_ms, 60000, 60000});
    if (!started.ok()) {
        std::cerr << "monitor refused: " << started.error_message() << "\n";
        return std::nullopt;
    }
    sink.wait_until(
        [&](const auto& events) {
            std::size_t seen = 0;
            reachable = 0;
            for (const auto& e : events)
                for (const auto& r : e.payload) {
                    ++seen;
                    if (r["reachable"]) ++reachable;
                }
            return seen >= targets.size();
        },
        120s);
    timed_run out{seconds_since(start), 0};
    out.cpu = cpu_seconds() - cpu0;
    network::stop_network_monitor().value();
    return out;
}

// The same probes as plain `ping` processes, 48 at a time, started by xargs.
std::optional<timed_run> sweep_with_xargs(const std::string& list_file, std::uint64_t timeout_ms) {
    const double cpu0 = cpu_seconds();
    const auto start = steady::now();
    auto args = network::ping_arguments("", timeout_ms);
    args.pop_back();  // xargs appends each address
    std::vector<std::string> xargs{"-a", list_file, "-P", std::to_string(network::max_ping_batch), "-n", "1", "ping"};
    xargs.insert(xargs.end(), args.begin(), args.end());
    auto ran = network::run_process("xargs", xargs, {"LC_ALL=C"});
    if (!ran) {
        std::cerr << "xargs failed: " << ran.error_message() << "\n";
        return std::nullopt;
    }
    timed_run out{seconds_since(start), 0};
    out.cpu = cpu_seconds() - cpu0;
    return out;
}

int bench_sweep(int rounds) {
    std::vector<std::string> targets;
    for (int subnet : {250, 251})
        for (int last = 1; last <= 254; ++last)
            targets.push_back("192.168." + std::to_string(subnet) + "." + std::to_string(last));
    const std::uint64_t timeout_ms = 1000;
    const std::string list_file = "/tmp/zelmo-sweep-targets-" + std::to_string(getpid());
    {
        std::ofstream out(list_file);
        for (const auto& t : targets) out << t << "\n";
    }
    // The schedule's bound: full batches one after the other, each lasting one time-out.
    const std::size_t batches = (targets.size() + network::max_ping_batch - 1) / network::max_ping_batch;
    const double bound = double(batches) * double(timeout_ms) / 1000.0;

    runtime rt(2, 2);
    std::printf(
        "ping sweep vs xargs -P%zu ping: %zu addresses of both /24s (5 answer), time-out %llu ms, "
        "bound %.2f s (%zu batches of one time-out)\n",
        network::max_ping_batch, targets.size(), (unsigned long long)timeout_ms, bound, batches);
    double ours_time = 0, ours_cpu = 0, xargs_time = 0, xargs_cpu = 0;
    for (int round = 0; round < rounds; ++round) {
        std::size_t reachable = 0;
        // Alternate which goes first, so neither always meets the other's leftovers.
        std::optional<timed_run> ours, peer;
        if (round % 2 == 0) {
            ours = sweep_with_monitor(rt, targets, timeout_ms, reachable);
            std::this_thread::sleep_for(1500ms);
            peer = sweep_with_xargs(list_file, timeout_ms);
        } else {
            peer = sweep_with_xargs(list_file, timeout_ms);
            ours = sweep_with_monitor(rt, targets, timeout_ms, reachable);
            std::this_thread::sleep_for(1500ms);
        }
        if (!ours || !peer) return 1;
        std::printf(
            "  round %d: monitor %.2f s %.2f CPU-s (%zu reachable), xargs %.2f s %.2f CPU-s; "
            "monitor/bound %.3f, CPU monitor/xargs %.2f\n",
            round + 1, ours->seconds, ours->cpu, reachable, peer->seconds, peer->cpu, ours->seconds / bound,
            ours->cpu / peer->cpu);
        ours_time += ours->seconds;
        ours_cpu += ours->cpu;
        xargs_time += peer->seconds;
        xargs_cpu += peer->cpu;
        std::this_thread::sleep_for(1s);
    }
    std::remove(list_file.c_str());
    std::printf(
        "  mean: monitor %.2f s %.2f CPU-s, xargs %.2f s %.2f CPU-s, bound %.2f s; monitor/bound %.3f, "
        "monitor/xargs %.3f, CPU monitor/xargs %.2f\n",
        ours_time / rounds, ours_cpu / rounds, xargs_time / rounds, xargs_cpu / rounds, bound,
        ours_time / rounds / bound, ours_time / xargs_time, ours_cpu / xargs_cpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!test::inside_test_network()) {
        std::cerr << "Run this through bench/probes/run: it must run inside the test network.\n";
        return 2;
    }
    const std::string what = argc > 1 ? argv[1] : "all";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    int status = 0;
    if (what == "inspector" || what == "all") status |= bench_inspector(rounds);
    if (what == "sweep" || what == "all") status |= bench_sweep(rounds);
    return status;
}
