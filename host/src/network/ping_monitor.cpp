#include "network/ping_monitor.h"

#include <algorithm>
#include <future>
#include <thread>

#include "network/monitor_address.h"
#include "network/network_commands.h"

namespace zelmo::network {

std::atomic<std::uint64_t> monitor_generation{0};

namespace {

using clock = std::chrono::steady_clock;

struct monitor_entry {
    std::string address;
    clock::time_point next_due;
    bool priority = false;
};

bool superseded(std::uint64_t generation) { return monitor_generation.load() != generation; }

std::uint32_t numeric_address(const std::string& dotted) { return ipv4_value(*parse_strict_ipv4(dotted)); }

}  // namespace

result<monitor_config> plan_monitor(const monitor_args& values) {
    monitor_config plan;
    for (const auto& ip : values.target_ips) {
        auto address = parse_monitor_address(ip);
        if (!address) return fail(address.error_message());
        plan.targets.push_back(std::move(*address));
    }
    std::sort(plan.targets.begin(), plan.targets.end(),
              [](const std::string& a, const std::string& b) { return numeric_address(a) < numeric_address(b); });
    plan.targets.erase(std::unique(plan.targets.begin(), plan.targets.end()), plan.targets.end());
    if (plan.targets.empty()) return fail("Ingen IP-adresser ble oppgitt.");
    for (const auto& ip : values.priority_ips) {
        auto address = parse_monitor_address(ip);
        if (!address) return fail(address.error_message());
        plan.priorities.insert(std::move(*address));
    }
    plan.timeout_ms = std::clamp(values.timeout_ms, min_ping_timeout_ms, max_ping_timeout_ms);
    plan.online_interval_ms = std::clamp(values.online_interval_ms, min_ping_interval_ms, max_ping_interval_ms);
    plan.offline_interval_ms = std::clamp(values.offline_interval_ms, min_ping_interval_ms, max_ping_interval_ms);
    return plan;
}

result<nlohmann::ordered_json> launch_monitor(monitor_config config) {
    config.generation = monitor_generation.fetch_add(1) + 1;
    try {
        std::thread(run_network_monitor, std::move(config)).detach();
    } catch (const std::system_error& e) {
        // The counter has moved on already: an earlier monitor is ending and none runs now.
        return fail(std::string("Kunne ikke starte nettverksovervåkingen: ") + e.what());
    }
    return nlohmann::ordered_json(nullptr);
}

result<json> stop_network_monitor() {
    monitor_generation.fetch_add(1);
    return json(nullptr);
}

std::vector<std::pair<std::size_t, ping_result>> ping_batch(
    const std::vector<std::pair<std::size_t, std::string>>& batch, std::uint64_t timeout_ms,
    const ping_prober& prober) {
    std::vector<std::future<ping_result>> running;
    running.reserve(batch.size());
    for (const auto& [position, address] : batch) {
        try {
            running.push_back(std::async(std::launch::async, prober, address, timeout_ms));
        } catch (const std::system_error&) {
            running.emplace_back();  // no thread for this probe: it gives no result
        }
    }
    std::vector<std::pair<std::size_t, ping_result>> results;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!running[i].valid()) continue;
        try {
            results.emplace_back(batch[i].first, running[i].get());
        } catch (...) {
            // A probe that ended abnormally gives no result; its host stays due.
        }
    }
    return results;
}

void run_network_monitor(monitor_config config) {
    const auto start = clock::now();
    std::vector<monitor_entry> entries;
    entries.reserve(config.targets.size());
    for (auto& address : config.targets) {
        bool priority = config.priorities.contains(address);
        entries.push_back({std::move(address), start, priority});
    }

    std::vector<std::size_t> due;
    for (;;) {
        if (superseded(config.generation)) return;
        const auto now = clock::now();
        due.clear();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].next_due <= now) due.push_back(i);
        if (due.empty()) {
            std::this_thread::sleep_for(monitor_idle_poll);
            continue;
        }
        std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
            if (entries[a].next_due != entries[b].next_due) return entries[a].next_due < entries[b].next_due;
            return entries[a].priority && !entries[b].priority;
        });
        // Hosts left out keep their older due instant and so lead the next cycle.
        if (due.size() > max_ping_batch) due.resize(max_ping_batch);

        std::vector<std::pair<std::size_t, std::string>> batch;
        batch.reserve(due.size());
        for (std::size_t position : due) batch.emplace_back(position, entries[position].address);
        auto results = ping_batch(batch, config.timeout_ms, config.prober);

        if (superseded(config.generation)) return;
        const auto batch_end = clock::now();
        nlohmann::ordered_json payload = nlohmann::ordered_json::array();
        for (auto& [position, probe] : results) {
            auto interval = probe.reachable ? config.online_interval_ms : config.offline_interval_ms;
            entries[position].next_due = batch_end + std::chrono::milliseconds(interval);
            payload.push_back(to_json(probe));
        }
        if (superseded(config.generation)) return;
        try {
            config.events->emit(ping_batch_event, std::move(payload));
        } catch (...) {
            // A failed emission loses this batch's results; the schedule has moved on already.
        }
    }
}

}  // namespace zelmo::network
