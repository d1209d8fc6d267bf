// The layout walk in the real window: every signed-in page, and every state that takes a click to open, at every
// width of the browser's walk, checked by the same in-page layout check (e2e/support/layout.ts, written out with the
// routes, states, widths, allowed cuts and rules by e2e/support/layoutScript.ts). Signed in as the stand-in's sample
// administrator; each route is opened at the widest width and checked at each width in turn. Prints the faults per
// route and width and saves a picture of the window for each faulty one (of every one with ZELMO_LAYOUT_SHOTS=all).
// Fails on any fault. ZELMO_LAYOUT_ONLY=text walks only the routes and states whose name holds the text.
// Usage: window_layout_walk WALK.json SHOTS-DIR      (run by window_layout_walk.sh)
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "window/page_walker.h"
#include "window/program_window.h"

using namespace zelmo::window::testing;
using json = nlohmann::ordered_json;

namespace {

constexpr int window_height = 900;
constexpr auto settle_after_resize = 200ms;

// Restores the window to `width` × window_height and waits until the page has that width.
bool resize(program_window& program, page_walker& walker, int width) {
    GtkWindow* window = GTK_WINDOW(program.transport->gtk_window());
    gtk_window_unmaximize(window);
    gtk_window_resize(window, width, window_height);
    const bool sized = walker.wait_for("window.innerWidth === " + std::to_string(width), 5s);
    pump_for(settle_after_resize);
    return sized;
}

// Opens `route` and waits until its page has loaded: no loading ring left in the tab in front.
void open(page_walker& walker, const std::string& route) {
    walker.go(route);
    if (!walker.wait_for("!document.querySelector('[role=\"tabpanel\"]:not([hidden]) .spinner')", 15s))
        walker.log(route + ": still loading after 15 s");
    pump_for(300ms);
}

// A picture of the window's page as FILE (PNG), cut from the display by ImageMagick's import.
void shoot(page_walker& walker, int width, const std::filesystem::path& file) {
    auto [x, y] = walker.view_origin();
    const std::string command = "import -window root -crop " + std::to_string(width) + "x" +
                                std::to_string(window_height) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                " '" + file.string() + "'";
    if (std::system(command.c_str()) != 0) walker.log("no picture: " + file.string());
}

std::string file_name(const std::string& route, int width) {
    std::string name;
    for (char c : route) name += c == '/' ? '-' : c;
    while (!name.empty() && name.front() == '-') name.erase(0, 1);
    while (!name.empty() && name.back() == '-') name.pop_back();
    return (name.empty() ? "start" : name) + "-" + std::to_string(width) + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: window_layout_walk WALK.json SHOTS-DIR\n";
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::cerr << "window_layout_walk needs a display\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    const json walk = json::parse(file, nullptr, false);
    if (walk.is_discarded()) {
        std::cerr << "cannot read the walk " << argv[1] << "\n";
        return 2;
    }
    const std::filesystem::path shots = argv[2];
    std::filesystem::create_directories(shots);
    const std::string check = walk["check"].get<std::string>();

    program_window program;
    if (!program.open()) return 2;
    page_walker walker{*program.transport};
    if (!walker.wait_for("document.getElementById('startup-screen') === null", 60s) ||
        !walker.sign_in("kari.admin@zelmo.no", "zelmo-admin")) {
        walker.log("the page did not start, or the sign-in failed");
        std::_Exit(1);
    }

    std::vector<std::string> faults;
    const bool shoot_all = std::getenv("ZELMO_LAYOUT_SHOTS") && std::string(std::getenv("ZELMO_LAYOUT_SHOTS")) == "all";
    const char* only_value = std::getenv("ZELMO_LAYOUT_ONLY");
    const std::string only = only_value ? only_value : "";
    const int widest = walk["widths"][0].get<int>();
    // Checks the page in front at every width; `name` names its faults and pictures, and `view` (when not empty) is
    // an element scrolled into view first, for the pictures.
    auto walk_widths = [&](const std::string& name, const std::string& view) {
        for (const auto& width_value : walk["widths"]) {
            const int width = width_value.get<int>();
            if (!resize(program, walker, width)) {
                faults.push_back(name + " at " + std::to_string(width) + " px: the window did not take that width");
                continue;
            }
            if (!view.empty())
                walker.eval("document.querySelector(" + json(view).dump() +
                            ")?.scrollIntoView({ block: 'center' }); return null;");
            json args = walk["exceptions"][std::to_string(width)];
            for (const auto& [kind, rules] : walk["rules"].items()) args[kind] = rules;
            args["selector"] = "body";
            json found;
            try {
                found = walker.eval("return (" + check + ")(" + args.dump() + ");");
            } catch (const std::exception& e) {
                found = json::array({std::string("the check failed: ") + e.what()});
            }
            for (const auto& fault : found)
                faults.push_back(name + " at " + std::to_string(width) + " px: " + fault.get<std::string>());
            if (!found.empty() || shoot_all) shoot(walker, width, shots / file_name(name, width));
        }
        walker.log(name);
    };
    for (const auto& route_value : walk["routes"]) {
        const auto route = route_value.get<std::string>();
        if (route.find(only) == std::string::npos) continue;
        resize(program, walker, widest);
        open(walker, route);
        walk_widths(route, "");
    }
    for (const auto& state : walk["states"]) {
        const auto name = state["name"].get<std::string>();
        if (name.find(only) == std::string::npos && state["route"].get<std::string>().find(only) == std::string::npos)
            continue;
        resize(program, walker, widest);
        open(walker, state["route"].get<std::string>());
        walker.eval(state["open"].get<std::string>() + "\nreturn null;");
        if (!walker.wait_for(state["ready"].get<std::string>(), 30s)) {
            faults.push_back(name + ": the state did not open");
            continue;
        }
        pump_for(300ms);
        walk_widths(name, state.value("view", ""));
        if (state.contains("close")) walker.eval(state["close"].get<std::string>() + "\nreturn null;");
    }

    std::cout << faults.size() << " faults" << (faults.empty() ? "" : ":") << "\n";
    for (const auto& line : faults) std::cout << "  " << line << "\n";
    std::cout << "pictures of the faulty pages: " << shots.string() << std::endl;
    std::_Exit(faults.empty() ? 0 : 1);  // as the program ends: without waiting for the window's threads
}
