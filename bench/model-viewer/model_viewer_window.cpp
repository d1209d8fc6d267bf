// The window's half of the 3D viewer benchmark (model_viewer_bench.mts): the program's real window, 1400 × 900 like
// Chromium's page, on the display that with_display.sh made, beside the stand-in. Signs in, makes one WebGL context
// (as the Chromium side does before its pages, so neither pays the renderer's first start), loads the page's probe
// (watch.js), opens the HL40 page and waits for the model's first frame, then counts the frames drawn in 5 s at
// rest. The page's timings go to RESULT.json.
// Usage: model_viewer_window PLAN.json RESULT.json   (the plan: watch, email, password, route, name)
#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "window/page_walker.h"
#include "window/program_window.h"

using namespace zelmo::window::testing;
using json = nlohmann::ordered_json;

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

json run(page_walker& walker, const json& plan) {
    if (!walker.sign_in(plan["email"], plan["password"])) return {{"error", "sign-in failed"}};
    if (plan.value("warmUp", true))
        walker.eval(
            "const gl = document.createElement('canvas').getContext('webgl2'); gl?.clear(gl.COLOR_BUFFER_BIT); "
        "gl?.finish(); return null;");
    walker.eval(read_file(plan["watch"].get<std::string>()) + "; return null;");
    pump_for(1000ms);
    auto shown = evaluate_json(walker.transport,
                               "return await window.__openModel(" + json(plan["route"]).dump() + ", " +
                                   json(plan["name"]).dump() + ");",
                               180s);
    json result = {{"opened", shown[0]}, {"firstFrame", shown[1]}};
    pump_for(2000ms);
    const int frames0 = walker.eval("return window.__framesDrawn;").get<int>();
    pump_for(5000ms);
    result["restFrames"] = walker.eval("return window.__framesDrawn;").get<int>() - frames0;
    result["stalls"] = walker.eval("return window.__stalls;");
    result["longTasks"] = walker.eval("return window.__longTasks;");
    result["canvas"] = walker.eval("const c = document.querySelector('.model-canvas-host canvas'); return [c?.width, c?.height];");
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv) || argc < 3) {
        std::cerr << "usage (on a display): model_viewer_window PLAN.json RESULT.json\n";
        return 2;
    }
    const json plan = json::parse(read_file(argv[1]));
    program_window program;
    if (!program.open()) return 2;
    gtk_window_resize(GTK_WINDOW(program.transport->gtk_window()), 1400, 900);
    page_walker walker{*program.transport};
    json result;
    try {
        if (!walker.wait_for("document.getElementById('startup-screen') === null", 60s))
            result = {{"error", "the page did not start"}};
        else
            result = run(walker, plan);
    } catch (const std::exception& e) {
        result = {{"error", e.what()}};
    }
    std::ofstream(argv[2]) << result.dump();
    std::_Exit(0);  // as the program ends: without waiting for the window's threads
}
