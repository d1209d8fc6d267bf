// The link opener's rules and the process restart, with fakes in place of the desktop's handler and of spawning.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "shell/permissions.h"
#include "shell/services/link_opener.h"
#include "shell/services/preview_files.h"
#include "shell/services/process_restart.h"
#include "support/test_time.h"

namespace zelmo::shell {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class recording_launcher final : public url_launcher {
public:
    status open(const std::string& target) override {
        opened.push_back(target);
        return ok_v;
    }
    std::vector<std::string> opened;
};

result<json> call(plugin_registry& registry, const std::string& name, json args) {
    std::optional<result<json>> out;
    invoke_request r{name, std::move(args), "main", "zelmo://localhost", [&](result<json> v) { out = std::move(v); }};
    registry.handle(r);
    return out ? std::move(*out) : result<json>(fail("no reply"));
}

TEST(LinkOpener, OpensOnlyTheFourSchemes) {
    plugin_registry registry;
    recording_launcher launcher;
    register_link_opener(registry, program_grants(), launcher);
    const std::vector<std::pair<std::string, bool>> urls = {
        {"https://www.example.com/side?a=1", true},
        {"http://intern.example/", true},
        {"mailto:service@example.com", true},
        {"tel:+4712345678", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"ftp://example.com/x", false},
        {"HTTPS://example.com", false},
        {"https", false},
        {"https://example.com/\n--help", false},
        {"https://example.com/\u0085x", false},    // C1: next line
        {"https://example.com/\u009b31m", false},  // C1: control sequence introducer
        {"https://example.com/\u2028x", false},    // line separator
        {"https://example.com/\u2029x", false},    // paragraph separator
        {"https://example.com/bl\u00e5b\u00e6r", true},
        {"", false},
    };
    std::vector<std::string> expected;
    for (auto& [url, allowed] : urls) {
        SCOPED_TRACE(url);
        auto r = call(registry, "plugin:opener|open_url", {{"url", url}});
        EXPECT_EQ(r.ok(), allowed);
        if (allowed)
            expected.push_back(url);
        else
            EXPECT_EQ(r.error_message(), url_refused_text(url));
    }
    EXPECT_EQ(launcher.opened, expected);
    EXPECT_FALSE(call(registry, "plugin:opener|open_url", {{"url", 5}}).ok());
}

TEST(LinkOpener, OpensPathsUnderHomeOrDownloadsOnlyAndNoPrograms) {
    auto root = fs::temp_directory_path() / ("zelmo-open-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / "Downloads");
    fs::create_directories(root / "outside");
    auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    std::ofstream(root / "home" / "Downloads" / "rapport.pdf") << "%PDF-1.4\n%%EOF\n";
    std::ofstream(root / "home" / "notat.txt") << "Notater fra møtet om vinsjen.\n";
    touch(root / "outside" / "hemmelig.txt");
    touch(root / "home" / "start.desktop");
    touch(root / "home" / "verktøy");
    fs::permissions(root / "home" / "verktøy", fs::perms::owner_exec, fs::perm_options::add);
    fs::create_symlink(root / "outside" / "hemmelig.txt", root / "home" / "lenke.txt");
    // Not executable, yet the desktop's handler would run them: refused by their type, by name or by contents.
    for (const char* name : {"app.DESKTOP", "oppsett.exe", "install.sh", "Kjør.Sh", "pakke.AppImage"})
        touch(root / "home" / name);
    std::ofstream(root / "home" / "skript.txt") << "#!/bin/sh\nrm -rf ~\n";
    std::ofstream(root / "home" / "meny.pdf") << "# made by hand\n[Desktop Entry]\nExec=sh -c x\n";
    std::ofstream(root / "home" / "program.pdf", std::ios::binary) << std::string(
        "\x7f"
        "ELF\2\1\1",
        7);

    const char* old_home = std::getenv("HOME");
    std::string saved_home = old_home ? old_home : "";
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::unsetenv("XDG_DOWNLOAD_DIR");

    plugin_registry registry;
    recording_launcher launcher;
    register_link_opener(registry, program_grants(), launcher);
    const std::vector<std::pair<fs::path, bool>> paths = {
        {root / "home" / "Downloads" / "rapport.pdf", true},
        {root / "home" / "notat.txt", true},
        {root / "home" / "Downloads" / ".." / ".." / "outside" / "hemmelig.txt", false},
        {root / "outside" / "hemmelig.txt", false},
        {root / "home" / "lenke.txt", false},  // a link out of the home folder counts where it points
        {root / "home" / "start.desktop", false},
        {root / "home" / "verktøy", false},
        {root / "home" / "finnes-ikke.txt", false},
        {root / "home" / "app.DESKTOP", false},
        {root / "home" / "oppsett.exe", false},
        {root / "home" / "install.sh", false},
        {root / "home" / "Kjør.Sh", false},
        {root / "home" / "pakke.AppImage", false},
        {root / "home" / "skript.txt", false},
        {root / "home" / "meny.pdf", false},
        {root / "home" / "program.pdf", false},
    };
    for (auto& [path, allowed] : paths) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(call(registry, "plugin:opener|open_path", {{"path", path.string()}}).ok(), allowed);
    }
    EXPECT_EQ(launcher.opened.size(), 2u);

    if (old_home) ::setenv("HOME", saved_home.c_str(), 1);
    fs::remove_all(root);
}

TEST(ProcessRestart, StartsTheProgramWithItsOriginalArgumentsThenQuits) {
    struct recording_spawner final : process_launcher {
        status spawn(const std::string& program, const std::vector<std::string>& args) override {
            this->program = program;
            this->args = args;
            return ok_v;
        }
        std::string program;
        std::vector<std::string> args;
    } spawner;
    int quits = 0;
    plugin_registry registry;
    register_process_restart(registry, {"--port", "9000", "fil med mellomrom"}, spawner, [&] { ++quits; });
    auto r = call(registry, "plugin:process|restart", json::object());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(spawner.program, current_program_path());
    EXPECT_EQ(spawner.args, (std::vector<std::string>{"--port", "9000", "fil med mellomrom"}));
    EXPECT_EQ(quits, 1);
}

TEST(ProcessRestart, AFailedStartKeepsTheProgramRunning) {
    struct failing_spawner final : process_launcher {
        status spawn(const std::string&, const std::vector<std::string>&) override { return fail("nei"); }
    } spawner;
    int quits = 0;
    plugin_registry registry;
    register_process_restart(registry, {}, spawner, [&] { ++quits; });
    EXPECT_FALSE(call(registry, "plugin:process|restart", json::object()).ok());
    EXPECT_EQ(quits, 0);
}

// The path part of a preview address, as the window's scheme sees it.
std::string path_of(const std::string& url) { return url.substr(std::string("zelmo://localhost").size()); }

TEST(PreviewFiles, HoldsAppendsServesAndReleasesAFile) {
    preview_files store("zelmo://localhost");
    plugin_registry registry;
    register_preview_services(registry, store);
    // "%PDF-" and then bytes that are not text, to show nothing is changed on the way.
    auto first = call(registry, "plugin:preview|hold", {{"base64", "JVBERi0A/w=="}, {"mimeType", "application/pdf"}});
    ASSERT_TRUE(first) << first.error_message();
    const std::string url = first->get<std::string>();
    EXPECT_TRUE(std::regex_match(url, std::regex("zelmo://localhost/__preview/[0-9a-f]{32}"))) << url;
    ASSERT_TRUE(call(registry, "plugin:preview|append", {{"url", url}, {"base64", "MQ=="}}));

    auto served = store.find(path_of(url));
    ASSERT_TRUE(served);
    EXPECT_EQ(served->media_type, "application/pdf");
    EXPECT_EQ(*served->bytes, std::string("%PDF-\0\xff"
                                          "1",
                                          8));

    auto second = call(registry, "plugin:preview|hold", {{"base64", "aGVp"}, {"mimeType", "text/plain;charset=utf-8"}});
    ASSERT_TRUE(second);
    EXPECT_NE(second->get<std::string>(), url);
    EXPECT_EQ(store.find(path_of(second->get<std::string>()))->media_type, "text/plain; charset=utf-8");

    ASSERT_TRUE(call(registry, "plugin:preview|release", {{"url", url}}));
    EXPECT_FALSE(store.find(path_of(url)));
    EXPECT_EQ(store.count(), 1u);
    // A released (or never held) address: releasing again is harmless, adding to it fails.
    EXPECT_TRUE(call(registry, "plugin:preview|release", {{"url", url}}));
    EXPECT_FALSE(call(registry, "plugin:preview|append", {{"url", url}, {"base64", "MQ=="}}));
    EXPECT_FALSE(store.find("/__preview/"));
    EXPECT_FALSE(store.find("/index.html"));
}

TEST(PreviewFiles, RefusesWhatTheWebViewWouldRunAsAPageOfOurOrigin) {
    preview_files store("zelmo://localhost");
    plugin_registry registry;
    register_preview_services(registry, store);
    for (const char* type : {"text/html", "image/svg+xml", "application/xhtml+xml", "text/xml", "", "TEXT/HTML"}) {
        auto held = call(registry, "plugin:preview|hold", {{"base64", "PGI+"}, {"mimeType", type}});
        EXPECT_FALSE(held) << type;
    }
    EXPECT_FALSE(call(registry, "plugin:preview|hold", {{"base64", "not base64"}, {"mimeType", "application/pdf"}}));
    EXPECT_FALSE(call(registry, "plugin:preview|hold", {{"base64", "aGVp"}}));
    EXPECT_EQ(store.count(), 0u);
}

TEST(PreviewFiles, KeepsAtMostEightFilesDroppingTheOldest) {
    preview_files store("zelmo://localhost");
    std::vector<std::string> urls;
    for (int i = 0; i < 10; ++i) urls.push_back(*store.hold("%PDF-" + std::to_string(i), "application/pdf"));
    EXPECT_EQ(store.count(), preview_files::max_files);
    EXPECT_FALSE(store.find(path_of(urls[0])));
    EXPECT_FALSE(store.find(path_of(urls[1])));
    EXPECT_EQ(*store.find(path_of(urls[9]))->bytes, "%PDF-9");
}

// The restarted program starts like every other child: SIGPIPE at its default even though this process ignores
// it (the D-Bus client does), and no signal blocked.
TEST(ProcessRestart, TheNewProgramStartsWithDefaultSignalHandling) {
    const auto out = fs::temp_directory_path() / ("zelmo-restart-" + std::to_string(::getpid()));
    fs::remove(out);
    auto previous = std::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked, old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    auto started = system_process_launcher().spawn(
        "/bin/sh",
        {"-c", "grep -E '^Sig(Ign|Blk)' /proc/self/status > \"$0.part\" && mv \"$0.part\" \"$0\"", out.string()});
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(started.ok()) << started.error_message();
    test::poll_until([&] { return fs::exists(out); }, std::chrono::seconds(5));
    std::ifstream in(out);
    std::map<std::string, unsigned long long> masks;
    for (std::string name, hex; in >> name >> hex;) masks[name] = std::stoull(hex, nullptr, 16);
    fs::remove(out);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks["SigIgn:"] & (1ull << (SIGPIPE - 1)), 0u);
    EXPECT_EQ(masks["SigBlk:"], 0u);
}

}  // namespace
}  // namespace zelmo::shell
