// The window's half of the 3D viewer benchmark (model_viewer_bench.mts): the program's real window, 1400 × 900 like
// Chromium's page, on the display that with_display.sh made, beside the stand-in. Signs in, makes one WebGL context
// (as the Chromium side does before its pages, so neither pays the renderer's first start), loads the page's probe
// (watch.js), opens the HL40 page and waits for the model's first frame, then counts the frames drawn in 5 s at
// rest. The page's timings go to RESULT.json.
// Usage: model_viewer_window PLAN.json RESULT.json   (the plan: watch, email, password, route, name)
#include <string>

#include "window/window_benchmark.h"

using namespace zelmo::window::testing;
using json = nlohmann::ordered_json;

namespace {

json run(page_walker& walker, const json& plan) {
    if (!walker.sign_in(plan["email"], plan["password"])) return {{"error", "sign-in failed"}};
    if (plan.value("warmUp", true))
        walker.eval(
            "const gl = document.createElement('canvas').getContext('webgl2'); gl?.clear(gl.COLOR_BUFFER_BIT); "
        "gl?.finish(); return null;");
    walker.eval(read_text_file(plan["watch"].get<std::string>()) + "; return null;");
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
    return run_window_benchmark(
        argc, argv, "model_viewer_window", [](GtkWindow* window) { gtk_window_resize(window, 1400, 900); }, run);
}
