// First paint of the window against serve mode in Chromium, on the display that with_display.sh made (run through
// bench/first_paint/run). Rounds alternate between the two:
//   window    the program started with a display: time from its start until the sign-in page shows on screen;
//   chromium  the program already serving; time from Chromium's start (an app window on the printed address, a
//             fresh profile each round) until the same page shows on screen.
// Both are read from the screen itself, as two moments: the first paint, when the middle of the display turns mostly
// dark (the page's start-up screen is drawn, instead of a blank white or the window's bare colour), and the sign-in
// page, when that dark middle also holds some light pixels (the sign-in card's text). The memory figure is the
// resident set of the whole process tree two seconds after the sign-in page shows.
// Prints each round, the medians and their ratios; exits non-zero only when the set-up fails.
// Usage: first_paint_bench PROGRAM ROUNDS
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// Starts `args` in a process group of its own, with `env` added.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out = "/dev/null") {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setpgid(0, 0);
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::FILE* sink = std::fopen(out.c_str(), "w");
    if (sink) {
        ::dup2(::fileno(sink), 1);
        ::dup2(::fileno(sink), 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
}

void stop_group(pid_t pid) {
    ::kill(-pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
        std::this_thread::sleep_for(100ms);
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, WNOHANG);
    std::this_thread::sleep_for(300ms);  // the group's other processes go too
}

struct screen_state {
    bool dark = false;      // the page's dark background fills most of the middle
    bool sign_in = false;   // and the sign-in card's text is on it
};

// What the middle of the screen shows.
screen_state read_screen(Display* display) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    const int w = 600, h = 400, x = (attributes.width - w) / 2, y = (attributes.height - h) / 2;
    XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return {};
    long dark = 0, light = 0;
    for (int j = 0; j < h; j += 2)
        for (int i = 0; i < w; i += 2) {
            unsigned long p = XGetPixel(image, i, j);
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            const int luma = (r * 3 + g * 6 + b) / 10;
            if (luma < 70) ++dark;
            if (luma > 150) ++light;
        }
    XDestroyImage(image);
    const long all = (w / 2) * (h / 2);
    // The window's bare background is one flat colour: the page is there once the text is.
    return {dark > all / 2, dark > all / 2 && light > all / 200};
}

bool page_shows(Display* display) { return read_screen(display).sign_in; }

std::vector<pid_t> tree_of(pid_t top) {
    std::vector<pid_t> tree{top};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (pid_t child : zelmo::testing::child_processes(tree[i])) tree.push_back(child);
    return tree;
}

// Resident memory of the process and all its descendants, in MiB.
double tree_rss_mib(pid_t top) {
    double kib = 0;
    for (pid_t pid : tree_of(top)) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("VmRSS:")) kib += std::atof(line.c_str() + 6);
    }
    return kib / 1024.0;
}

struct measure {
    double first_paint = -1;
    double seconds = -1;
    double rss_mib = 0;
};

// Starts the command and waits until the page shows (at most two minutes: a loaded machine is slow).
measure run_once(Display* display, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    // The screen must be free of the previous round's page first.
    for (int i = 0; i < 50 && page_shows(display); ++i) std::this_thread::sleep_for(100ms);
    const auto start = steady::now();
    pid_t pid = spawn(args, env);
    measure m;
    while (steady::now() - start < 120s) {
        const screen_state state = read_screen(display);
        const double now = std::chrono::duration<double>(steady::now() - start).count();
        if (state.dark && m.first_paint < 0) m.first_paint = now;
        if (state.sign_in) {
            m.seconds = now;
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    if (m.seconds >= 0) {
        std::this_thread::sleep_for(2s);
        m.rss_mib = tree_rss_mib(pid);
    }
    stop_group(pid);
    return m;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The address the serving program prints (with its launch secret).
std::optional<std::string> read_start_url(const std::string& file) {
    for (int i = 0; i < 300; ++i) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line))
            if (line.starts_with("http://127.0.0.1:")) return line;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: first_paint_bench PROGRAM ROUNDS\n";
        return 2;
    }
    const std::string program = argv[1];
    const int rounds = std::max(1, std::atoi(argv[2]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "first_paint_bench needs a display\n";
        return 2;
    }
    // A white desktop, so that the first dark middle is the page's own first paint.
    XSetWindowBackground(display, DefaultRootWindow(display), WhitePixel(display, DefaultScreen(display)));
    XClearWindow(display, DefaultRootWindow(display));
    XFlush(display);
    const fs::path scratch = fs::temp_directory_path() / ("zelmo-first-paint-" + std::to_string(::getpid()));
    fs::create_directories(scratch);

    // The peer's server: the same program in serve mode, started once.
    const std::string serve_out = (scratch / "serve.out").string();
    pid_t server = spawn({program, "--serve", "--port", "18765"},
                         {"XDG_DATA_HOME=" + (scratch / "serve-data").string()}, serve_out);
    auto url = read_start_url(serve_out);
    if (!url) {
        std::cerr << "the serving program printed no address\n";
        stop_group(server);
        return 1;
    }

    std::vector<double> window_s, chromium_s, window_mib, chromium_mib, window_first, chromium_first;
    for (int round = 0; round < rounds; ++round) {
        const std::string dir = (scratch / ("round-" + std::to_string(round))).string();
        // Fresh data folders each round: a first start, as after installing.
        auto w = run_once(display, {program},
                          {"XDG_DATA_HOME=" + dir + "/data", "XDG_CACHE_HOME=" + dir + "/cache"});
        auto c = run_once(display,
                          {"chromium", "--no-sandbox", "--no-first-run", "--no-default-browser-check",
                           "--disable-gpu", "--user-data-dir=" + dir + "/chromium", "--app=" + *url,
                           "--start-maximized"},
                          {});
        std::printf("round %d: window first paint %.3f s, sign-in %.3f s, %.0f MiB; chromium first paint %.3f s, "
                    "sign-in %.3f s, %.0f MiB\n",
                    round + 1, w.first_paint, w.seconds, w.rss_mib, c.first_paint, c.seconds, c.rss_mib);
        std::fflush(stdout);
        if (w.seconds >= 0) window_s.push_back(w.seconds), window_mib.push_back(w.rss_mib);
        if (c.seconds >= 0) chromium_s.push_back(c.seconds), chromium_mib.push_back(c.rss_mib);
        if (w.first_paint >= 0) window_first.push_back(w.first_paint);
        if (c.first_paint >= 0) chromium_first.push_back(c.first_paint);
    }
    stop_group(server);
    fs::remove_all(scratch);
    XCloseDisplay(display);

    const double ws = median(window_s), cs = median(chromium_s), wm = median(window_mib), cm = median(chromium_mib);
    const double wf = median(window_first), cf = median(chromium_first);
    std::printf("first paint, median of %d: window %.3f s, chromium (serve mode) %.3f s, ratio window/chromium %.2f\n",
                rounds, wf, cf, cf > 0 ? wf / cf : 0.0);
    std::printf("sign-in page, median of %d: window %.3f s, chromium (serve mode) %.3f s, ratio window/chromium %.2f\n",
                rounds, ws, cs, cs > 0 ? ws / cs : 0.0);
    std::printf("memory two seconds after, median: window %.0f MiB, chromium %.0f MiB, ratio window/chromium %.2f\n",
                wm, cm, cm > 0 ? wm / cm : 0.0);
    std::printf("window failures: %zu, chromium failures: %zu\n", rounds - window_s.size(), rounds - chromium_s.size());
    return 0;
}
