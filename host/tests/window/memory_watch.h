#pragma once
// Memory over a long run of the window: the anonymous resident memory (RssAnon: what the process allocated itself,
// heaps and the script engine's included) of this process (the host) and of the page's web processes (however deep
// below it, a sandbox may stand between), read once a minute. Mapped files are left out: a busy machine takes
// their pages back at will, which moves the whole resident size by half without any change in the program. The caller
// reads after the web process collected its garbage (uncollected, its size swings by a third within minutes); the mean
// of the five readings after a settling time is the baseline, the mean of the last five the end, and the run fails
// when either process's end is more than `allowed_growth` above its baseline for every `growth_span` between them
// (never less than one span's allowance).
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/process_tree.h"

namespace zelmo::window::testing {

// RssAnon of a process in MiB; 0 when it is gone.
inline double resident_mib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("RssAnon:")) return std::stod(line.substr(8)) / 1024.0;
    return 0;
}

// The processes below `root` (however deep) whose command name begins with `prefix`.
inline std::vector<pid_t> descendants_named(pid_t root, const std::string& prefix) {
    std::vector<pid_t> found, level{root};
    while (!level.empty()) {
        std::vector<pid_t> next;
        for (pid_t parent : level)
            for (pid_t child : zelmo::testing::child_processes(parent)) next.push_back(child);
        for (pid_t p : next) {
            std::ifstream comm("/proc/" + std::to_string(p) + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name.starts_with(prefix)) found.push_back(p);
        }
        level = std::move(next);
    }
    return found;
}

// The summed RssAnon of the processes below `root` whose command name begins with `prefix`.
inline double descendants_resident_mib(pid_t root, const std::string& prefix) {
    double total = 0;
    for (pid_t p : descendants_named(root, prefix)) total += resident_mib(p);
    return total;
}

struct memory_reading {
    double minutes = 0;
    double host_mib = 0;
    double web_mib = 0;
};

class memory_watch {
public:
    static constexpr double settle_minutes = 5;
    static constexpr std::size_t window = 5;  // readings averaged at each end
    static constexpr double growth_span_minutes = 30;
    static constexpr double allowed_growth = 0.10;

    memory_reading read(double minutes) {
        memory_reading r{minutes, resident_mib(::getpid()), descendants_resident_mib(::getpid(), "WebKitWebProc")};
        readings_.push_back(r);
        return r;
    }

    // The verdict's line, and whether the growth stays within its allowance. A run too short for two separate
    // windows after the settling time cannot be judged and passes on memory.
    std::pair<std::string, bool> verdict() const {
        auto first = std::find_if(readings_.begin(), readings_.end(),
                                  [](const memory_reading& r) { return r.minutes >= settle_minutes; });
        if (readings_.end() - first < std::ptrdiff_t(2 * window)) return {"memory: run too short for a verdict", true};
        const memory_reading start = mean(first, first + window), end = mean(readings_.end() - window, readings_.end());
        const double limit = 1 + allowed_growth * std::max(1.0, (end.minutes - start.minutes) / growth_span_minutes);
        const double host = end.host_mib / start.host_mib, web = end.web_mib / start.web_mib;
        char text[320];
        std::snprintf(
            text, sizeof text,
            "memory, mean of 5 readings around minute %.0f and minute %.0f: host %.0f -> %.0f MiB (%+.1f %%), "
            "web process %.0f -> %.0f MiB (%+.1f %%), allowed %+.1f %%",
            start.minutes, end.minutes, start.host_mib, end.host_mib, (host - 1) * 100, start.web_mib, end.web_mib,
            (web - 1) * 100, (limit - 1) * 100);
        return {text, host <= limit && web <= limit};
    }

private:
    using iterator = std::vector<memory_reading>::const_iterator;
    static memory_reading mean(iterator from, iterator to) {
        memory_reading sum;
        for (auto it = from; it != to; ++it) {
            sum.minutes += it->minutes;
            sum.host_mib += it->host_mib;
            sum.web_mib += it->web_mib;
        }
        const double n = double(to - from);
        return {sum.minutes / n, sum.host_mib / n, sum.web_mib / n};
    }

    std::vector<memory_reading> readings_;
};

}  // namespace zelmo::window::testing
