// The window's half of the typing benchmark (bench/window_typing/run): the
// program's real window on the display that with_display.sh made, beside the
// stand-in. For each field of the plan it clicks the field with the real
// pointer, then runs the plan's burst of X events (xdotool: the first text, a
// click on the other field, the second text), the same command the Chromium
// half runs, while the window's main loop goes on. Once every character is in
// (or nothing came for a while) the fields' values, the page's timings
// (probe.js) and the CPU time the window's processes spent from the burst's
// start are read back. Usage: window_typing_bench PLAN.json RESULT.json   (the
// plan and the result: see window_typing_bench.mts)
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "window/window_benchmark.h"

using namespace zelmo::window::testing;
using json = nlohmann::ordered_json;

namespace {

// CPU time (user and system, ms) of the process `root` and every process below
// it (the web and network processes).
double tree_cpu_ms(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    std::map<pid_t, double> ticks;
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (auto* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::string(entry->d_name) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long long parent = 0, skip = 0, utime = 0, stime = 0;
        fields >> state >> parent;
        for (int i = 0; i < 9; ++i) fields >> skip;  // pgrp .. cmajflt
        fields >> utime >> stime;
        children[static_cast<pid_t>(parent)].push_back(pid);
        ticks[pid] = static_cast<double>(utime + stime);
    }
    closedir(proc);
    double total = 0;
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        const pid_t pid = todo.back();
        todo.pop_back();
        total += ticks[pid];
        for (pid_t child : children[pid]) todo.push_back(child);
    }
    return total * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double wall_ms() { return static_cast<double>(g_get_real_time()) / 1000.0; }

// The middle of the element `selector` names, on the screen, as "X Y"; empty
// when there is none.
std::string screen_point(page_walker& walker, const std::string& selector) {
    auto box = walker.eval("const e = document.querySelector(" + json(selector).dump() +
                           "); e?.scrollIntoView({ block: 'center' }); const r = "
                           "e?.getBoundingClientRect(); "
                           "return r ? [Math.round(r.left + r.width / 2), "
                           "Math.round(r.top + r.height / 2)] : null;");
    if (!box.is_array()) return {};
    auto [x, y] = walker.view_origin();
    return std::to_string(x + box[0].get<int>()) + " " + std::to_string(y + box[1].get<int>());
}

json run_field(page_walker& walker, const json& plan, const json& field, const std::string& probe) {
    walker.go(field["route"].get<std::string>());
    if (!walker.wait_for("document.querySelector(" + json(field["ready"]).dump() + ")", 30s))
        return {{"error", "the page did not show " + field["ready"].get<std::string>()}};
    pump_for(1500ms);  // the page's first loads and animations
    walker.eval(probe + "; return null;");
    const std::string first = field["field"], other = field["other"];
    const auto target = screen_point(walker, first);
    if (target.empty()) return {{"error", "no field " + first}};
    run_beside_main_loop("xdotool mousemove --sync " + target + " click 1");
    pump_for(300ms);
    const auto elsewhere = screen_point(walker, other);
    if (elsewhere.empty()) return {{"error", "no field " + other}};
    const std::string command =
        field["burstBefore"].get<std::string>() + elsewhere + field["burstAfter"].get<std::string>();
    const double cpu_before = tree_cpu_ms(::getpid());
    const double start = wall_ms();
    run_beside_main_loop(command);
    const double end = wall_ms();
    walker.wait_for("window.__typing.settled(" + field.dump() + ", " + std::to_string(plan["quietMs"].get<int>()) + ")",
                    120s);
    const double cpu = tree_cpu_ms(::getpid()) - cpu_before;
    auto result = walker.eval("return window.__typing.report(" + field.dump() + ", " + std::to_string(start) + ", " +
                              std::to_string(end) + ");");
    result["cpuMs"] = cpu;
    return result;
}

json run_fields(page_walker& walker, const json& plan) {
    const std::string probe = read_text_file(plan["probe"].get<std::string>());
    json results = json::array();
    bool signed_in = false;
    for (const auto& field : plan["fields"]) {
        if (field.value("signedIn", false) && !signed_in) signed_in = walker.sign_in(plan["email"], plan["password"]);
        walker.log("typing into " + field["name"].get<std::string>());
        try {
            results.push_back(run_field(walker, plan, field, probe));
        } catch (const std::exception& e) {
            results.push_back({{"error", e.what()}});
        }
    }
    return results;
}

}  // namespace

int main(int argc, char** argv) {
    return run_window_benchmark(argc, argv, "window_typing_bench", gtk_window_maximize, run_fields);
}
