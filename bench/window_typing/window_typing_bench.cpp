// The window's half of the typing benchmark (bench/window_typing/run): the program's real window on the display that
// with_display.sh made, beside the stand-in. For each field of the plan it clicks the field with the real pointer,
// then xdotool types the first text at 40 characters a second, clicks the plan's other field and types the second
// text, all as one burst of real X events while the window's main loop runs on. Once the page has been still for a
// while, the fields' values and the page's timings (probe.js) are read back.
// Usage: window_typing_bench PLAN.json RESULT.json   (the plan and the result: see window_typing_bench.mts)
#include <string>

#include "window/window_benchmark.h"

using namespace zelmo::window::testing;
using json = nlohmann::ordered_json;

namespace {

// The middle of the element `selector` names, on the screen; null when there is none.
json screen_point(page_walker& walker, const std::string& selector) {
    auto box =
        walker.eval("const r = document.querySelector(" + json(selector).dump() +
                    ")?.getBoundingClientRect(); return r ? [r.left + r.width / 2, r.top + r.height / 2] : null;");
    if (!box.is_array()) return nullptr;
    auto [x, y] = walker.view_origin();
    return json::array({x + box[0].get<int>(), y + box[1].get<int>()});
}

json run_field(page_walker& walker, const json& field, const std::string& probe) {
    walker.go(field["route"].get<std::string>());
    if (!walker.wait_for("document.querySelector(" + json(field["ready"]).dump() + ")", 30s))
        return {{"error", "the page did not show " + field["ready"].get<std::string>()}};
    pump_for(1500ms);  // the page's first loads and animations
    const std::string first = field["field"], other = field["other"];
    walker.eval(probe + "; return null;");
    auto target = screen_point(walker, first);
    if (!walker.click_element("document.querySelector(" + json(first).dump() + ")"))
        return {{"error", "no field " + first}};
    pump_for(300ms);
    auto elsewhere = screen_point(walker, other);
    if (target.is_null() || elsewhere.is_null()) return {{"error", "no field " + other}};
    // One xdotool per step: "type" takes the rest of its command line as the text. Its delay is split between the
    // press and the release of a key, and runs beside them: 44 comes to about 40 keys a second.
    const std::string command = "xdotool type --delay 44 '" + field["text"].get<std::string>() +
                                "' && xdotool mousemove " + std::to_string(elsewhere[0].get<int>()) + " " +
                                std::to_string(elsewhere[1].get<int>()) + " click 1 && xdotool type --delay 44 '" +
                                field["rest"].get<std::string>() + "'";
    const double sent_ms = run_beside_main_loop(command);
    // The page catches up: wait until no key came for a second (at most 30 s).
    walker.wait_for("window.__typing && performance.now() - window.__typing.lastEvent > 1000", 30s);
    auto result = walker.eval("return window.__typing.report(" + json(first).dump() + ", " + json(other).dump() + ");");
    result["sentMs"] = sent_ms;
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
            results.push_back(run_field(walker, field, probe));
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
