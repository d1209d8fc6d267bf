// The built program started, used and ended by SIGTERM, over and over (issue 38: it once ended with a segmentation
// fault within a second of SIGTERM). Each cycle starts it in serve mode, and while a page's work is under way (the
// entry page, a large file read in part, SQL in a transaction, a call too large to read, one with half a surrogate
// pair) sends SIGTERM at a random moment; the program must end by itself, with status 0, within a few seconds and
// without a sanitizer's report. CTest runs a few cycles of this build; host/tests/start_stop_cycles.sh runs hundreds
// of the sanitizer builds.
//
// Environment: ZELMO_CYCLE_PROGRAM the program (default: this build's), ZELMO_CYCLES how many (default 5),
// ZELMO_CYCLE_SEED the random moments' seed (default: a new one, printed).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "support/loopback_client.h"
#include "support/temp_dir.h"
#include "support/test_time.h"

extern char** environ;

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using tcp = boost::asio::ip::tcp;

std::string env_or(const char* name, std::string fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a sanitizer writes when it finds a fault.
bool has_sanitizer_report(const std::string& log) {
    for (const char* marker : {"ERROR: AddressSanitizer", "WARNING: ThreadSanitizer",
                               "runtime error:", "ERROR: LeakSanitizer", "Segmentation fault", "SUMMARY: "})
        if (log.find(marker) != std::string::npos) return true;
    return false;
}

struct running_program {
    pid_t pid = -1;
    fs::path log;
};

running_program start(const std::string& program, const fs::path& data_home, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("XDG_DATA_HOME=") && !std::string_view(*e).starts_with("DISPLAY=") &&
            !std::string_view(*e).starts_with("WAYLAND_DISPLAY="))
            env.emplace_back(*e);
    env.push_back("XDG_DATA_HOME=" + data_home.string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string serve = "--serve", port_flag = "--port", any = "0";
    char* argv[] = {const_cast<char*>(program.c_str()), serve.data(), port_flag.data(), any.data(), nullptr};
    running_program out{-1, log};
    if (posix_spawn(&out.pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) out.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return out;
}

// The port and key of the printed start address, once it is there.
std::optional<std::pair<std::uint16_t, std::string>> start_address(const fs::path& log, std::chrono::seconds wait) {
    static const std::regex address(R"(http://127\.0\.0\.1:(\d+)/#key=([0-9a-f]{64}))");
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
        std::smatch m;
        const std::string text = read_text(log);
        if (std::regex_search(text, m, address))
            return std::pair{static_cast<std::uint16_t>(std::stoi(m[1])), m[2].str()};
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// The exit status, or nothing when the program has not ended within `wait`.
std::optional<int> wait_for_end(pid_t pid, std::chrono::seconds wait) {
    const auto until = std::chrono::steady_clock::now() + test::scaled(wait);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

// The 3D model of the web build the program carries (the entry page without one).
std::string model_path() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(ZELMO_TEST_WEB_DIST) / "assets", ec))
        if (entry.path().extension() == ".obj") return "/assets/" + entry.path().filename().string();
    return "/index.html";
}

// A page's work, as far as it gets before the program ends; every failure once it is gone is expected. True when
// all of it was answered.
bool use(std::uint16_t port, const std::string& key, std::atomic<bool>& stop) {
    try {
        test::http_get(port, "/");
        {
            boost::asio::io_context io;
            tcp::socket reader(io);
            reader.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
            const std::string request =
                "GET " + model_path() + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
            boost::asio::write(reader, boost::asio::buffer(request));
            std::string some(64 * 1024, '\0');
            boost::asio::read(reader, boost::asio::buffer(some));  // part of it, then the socket goes
        }
        if (stop) return false;
        const std::string db = "sqlite:cycles.db";
        auto call = [](int id, const std::string& cmd, json args) {
            return json{{"id", id}, {"cmd", cmd}, {"args", std::move(args)}}.dump();
        };
        const std::vector<std::string> messages = {
            json{{"key", key}}.dump(),
            call(1, "plugin:app|version", json::object()),
            call(2, "plugin:sql|load", {{"db", db}}),
            call(3, "plugin:sql|execute", {{"db", db}, {"query", "CREATE TABLE IF NOT EXISTS t (v TEXT)"}}),
            call(4, "plugin:sql|execute", {{"db", db}, {"query", "BEGIN IMMEDIATE"}}),
            call(5, "plugin:sql|execute", {{"db", db}, {"query", "INSERT INTO t VALUES ($1)"}, {"values", {"x"}}}),
            R"({"id":6,"cmd":"plugin:sql|select","args":{"db":"sqlite:cycles.db","query":"SELECT $1","values":["\ud83d"]}})",
            call(7, "plugin:sql|execute", {{"db", db}, {"query", "COMMIT"}}),
            call(8, "plugin:app|version", {{"pad", std::string(5 * 1024 * 1024, 'x')}}),
            call(9, "plugin:sql|select", {{"db", db}, {"query", "SELECT count(*) AS n FROM t"}}),
        };
        return test::ws_send_and_receive(port, "/__zelmo/seam",
                                         {{"Origin", "http://127.0.0.1:" + std::to_string(port)}}, messages,
                                         messages.size() - 1)
                   .received.size() == messages.size() - 1;
    } catch (const std::exception&) {
        return false;  // the program ended under it
    }
}

TEST(StartStopCycles, EachCycleEndsOnSigtermWithStatusZeroAndNoSanitizerReport) {
    const std::string program = env_or("ZELMO_CYCLE_PROGRAM", ZELMO_TEST_PROGRAM);
    const int cycles = std::stoi(env_or("ZELMO_CYCLES", "5"));
    const auto seed =
        static_cast<unsigned>(std::stoul(env_or("ZELMO_CYCLE_SEED", std::to_string(std::random_device{}()))));
    std::cout << "program " << program << ", " << cycles << " cycles, seed " << seed << std::endl;
    std::mt19937 random(seed);
    test::temp_dir dir;
    int failures = 0;
    std::atomic<int> answered{0};  // cycles whose work was all answered before the end
    for (int cycle = 1; cycle <= cycles && failures < 3; ++cycle) {
        const fs::path log = dir / ("cycle-" + std::to_string(cycle) + ".log");
        auto running = start(program, dir.path() / "data", log);
        ASSERT_GT(running.pid, 0) << "could not start " << program;
        auto address = start_address(log, 60s);
        std::atomic<bool> stop{false};
        std::thread work;
        if (address) work = std::thread([&] { answered += use(address->first, address->second, stop) ? 1 : 0; });
        // Anywhere from at once to after the work is done (it takes a few hundred ms).
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 600)(random)));
        ::kill(running.pid, SIGTERM);
        stop = true;
        auto status = wait_for_end(running.pid, 20s);
        if (!status) ::kill(running.pid, SIGKILL), ::waitpid(running.pid, nullptr, 0);
        if (work.joinable()) work.join();
        const std::string text = read_text(log);
        const bool clean =
            address && status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0 && !has_sanitizer_report(text);
        if (!clean) {
            ++failures;
            ADD_FAILURE() << "cycle " << cycle << ": "
                          << (!address               ? "no start address"
                              : !status              ? "did not end"
                              : WIFSIGNALED(*status) ? "ended by signal " + std::to_string(WTERMSIG(*status))
                                                     : "status " + std::to_string(WEXITSTATUS(*status)))
                          << "\n"
                          << text;
        }
    }
    std::cout << answered << " of " << cycles << " cycles ended after all their work was answered, the rest during it"
              << std::endl;
}

}  // namespace
}  // namespace zelmo
