#pragma once
// What the window benchmarks share: GTK on the display that with_display.sh made, the plan (JSON) read, the program's
// real window opened, sized and its page started; then the benchmark's own run, whose result goes to RESULT.json.
// Each benchmark is called as NAME PLAN.json RESULT.json.
#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "window/page_walker.h"
#include "window/program_window.h"

namespace zelmo::window::testing {

inline std::string read_text_file(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using benchmark_run = std::function<nlohmann::ordered_json(page_walker&, const nlohmann::ordered_json& plan)>;

// Returns the exit status when the window cannot start (2); otherwise ends the process once the result is written.
inline int run_window_benchmark(int argc, char** argv, const char* name, const std::function<void(GtkWindow*)>& size,
                                const benchmark_run& run) {
    if (!gtk_init_check(&argc, &argv) || argc < 3) {
        std::cerr << "usage (on a display): " << name << " PLAN.json RESULT.json\n";
        return 2;
    }
    const auto plan = nlohmann::ordered_json::parse(read_text_file(argv[1]));
    program_window program;
    if (!program.open()) return 2;
    size(GTK_WINDOW(program.transport->gtk_window()));
    page_walker walker{*program.transport};
    if (!walker.wait_for("document.getElementById('startup-screen') === null", 60s)) {
        std::cerr << "the page did not start\n";
        std::_Exit(2);
    }
    nlohmann::ordered_json result;
    try {
        result = run(walker, plan);
    } catch (const std::exception& e) {
        result = {{"error", e.what()}};
    }
    std::ofstream(argv[2]) << result.dump();
    std::_Exit(0);  // as the program ends: without waiting for the window's threads
}

}  // namespace zelmo::window::testing
