// A scripted walk through the real window, for looking at pages by hand: the program's window on a private display,
// driven by steps read from a file (or standard input), one a line:
//   sign-in EMAIL PASSWORD    through the sign-in form
//   go ROUTE                  e.g. go /support
//   wait EXPRESSION           until the page's script expression holds (30 s)
//   eval BODY                 runs an async function body in the page and prints its JSON result
//   click EXPRESSION          a real pointer click on the element the expression names
//   size WIDTH HEIGHT         the window restored to that size; "maximize" maximizes it again
//   pause MILLISECONDS
//   shot FILE                 a picture of the display (PNG), by ImageMagick's import
// Lines starting with "#" are comments. Exits 1 when a step failed, after the last step.
// Run by window_walk.sh (beside the stand-in, in the test network); not part of the tests.
#include <gtk/gtk.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "window/page_walker.h"
#include "window/program_window.h"

using namespace zelmo::window::testing;

namespace {

std::string rest_of(std::istringstream& line) {
    std::string rest;
    std::getline(line >> std::ws, rest);
    return rest;
}

// One step; false when it failed.
bool run_step(program_window& program, page_walker& walker, const std::string& text) {
    std::istringstream line(text);
    std::string verb;
    line >> verb;
    if (verb == "sign-in") {
        std::string email, password;
        line >> email >> password;
        return walker.sign_in(email, password);
    }
    if (verb == "go") {
        walker.go(rest_of(line));
        return true;
    }
    if (verb == "wait") {
        if (walker.wait_for(rest_of(line), 30s)) return true;
        walker.log("still not true after 30 s");
        return false;
    }
    if (verb == "eval") {
        std::cout << walker.eval(rest_of(line)).dump() << std::endl;
        return true;
    }
    if (verb == "click") return walker.click_element(rest_of(line));
    if (verb == "size" || verb == "maximize") {
        GtkWindow* window = GTK_WINDOW(program.transport->gtk_window());
        if (verb == "maximize") {
            gtk_window_maximize(window);
        } else {
            int width = 0, height = 0;
            line >> width >> height;
            gtk_window_unmaximize(window);
            gtk_window_resize(window, width, height);
        }
        pump_for(1000ms);
        return true;
    }
    if (verb == "pause") {
        int ms = 0;
        line >> ms;
        pump_for(std::chrono::milliseconds(ms));
        return true;
    }
    if (verb == "shot") {
        pump_for(300ms);
        const std::string command = "import -window root '" + rest_of(line) + "'";
        return std::system(command.c_str()) == 0;
    }
    walker.log("unknown step: " + text);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::cerr << "window_walk needs a display\n";
        return 2;
    }
    std::ifstream file;
    if (argc > 1) file.open(argv[1]);
    std::istream& steps = argc > 1 ? static_cast<std::istream&>(file) : std::cin;
    if (!steps) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    program_window program;
    if (!program.open()) return 2;
    page_walker walker{*program.transport};
    if (!walker.wait_for("document.getElementById('startup-screen') === null", 60s)) {
        walker.log("the page did not start");
        std::_Exit(1);
    }
    int failed = 0;
    for (std::string line; std::getline(steps, line);) {
        if (line.empty() || line[0] == '#') continue;
        walker.log(line);
        try {
            if (!run_step(program, walker, line)) ++failed;
        } catch (const std::exception& e) {
            walker.log(std::string("failed: ") + e.what());
            ++failed;
        }
    }
    walker.log(std::to_string(failed) + " steps failed");
    std::_Exit(failed == 0 ? 0 : 1);  // as the program ends: without waiting for the window's threads
}
