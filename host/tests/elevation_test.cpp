#include "network/elevation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelmo::network {
namespace {

namespace fs = std::filesystem;

// A folder of fake programs: a pkexec that records its arguments (NUL-separated) and a helper.
class FakeElevation : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zelmo-elevation-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string script(const std::string& name, const std::string& body) {
        auto path = dir_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path.string();
    }
    // A pkexec that records what it got, then either ends with `code` or runs the program, as an approved
    // request does.
    std::string fake_pkexec(const std::string& then) {
        return script("pkexec", "printf '%s\\0' \"$@\" > '" + (dir_ / "argv").string() + "'\n" + then);
    }
    std::vector<std::string> recorded_argv() {
        std::ifstream in(dir_ / "argv", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::vector<std::string> out;
        std::string item;
        while (std::getline(ss, item, '\0')) out.push_back(item);
        return out;
    }

    fs::path dir_;
};

TEST_F(FakeElevation, PkexecExitCodesGiveTheFourOutcomes) {
    struct outcome_case {
        const char* then;
        const char* expected;  // "" for success
    };
    const outcome_case cases[] = {
        {"exit 0", ""},
        {"exit 126", elevation_declined_text},
        {"exit 127", elevation_unavailable_text},
        {"exit 1", change_failed_text},
        {"exit 5", change_failed_text},
        {"kill -KILL $$", change_failed_text},
    };
    for (const auto& c : cases) {
        elevation_options options{"/usr/bin/zelmo-net-helper", fake_pkexec(c.then), false};
        auto done = run_elevated(options, {"set-enabled", "3", "down"});
        EXPECT_EQ(done ? std::string() : done.error_message(), c.expected) << c.then;
    }

    elevation_options missing{"/usr/bin/zelmo-net-helper", (dir_ / "no-pkexec-here").string(), false};
    auto done = run_elevated(missing, {"set-enabled", "3", "down"});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error_message(), elevation_unavailable_text);
}

TEST_F(FakeElevation, PkexecGetsTheHelperAndEachArgumentAsOneElement) {
    const std::string tricky = "a \"b\" 'c'; reboot $(id)";
    elevation_options options{"/opt/zelmo intern/zelmo-net-helper", fake_pkexec("exit 0"), false};
    ASSERT_TRUE(run_elevated(options, {"set-ipv4", tricky, "dhcp"}));
    EXPECT_EQ(recorded_argv(),
              (std::vector<std::string>{"/opt/zelmo intern/zelmo-net-helper", "set-ipv4", tricky, "dhcp"}));
}

TEST_F(FakeElevation, HelperMessagePassesOnlyWhenRunInPlace) {
    std::string helper = script("helper", "echo 'Nettverkskortet finnes ikke lenger. Oppdater listen.' >&2\nexit 1");

    auto in_place = run_elevated({helper, "/nonexistent/pkexec", true}, {"set-enabled", "9", "up"});
    ASSERT_FALSE(in_place);
    EXPECT_EQ(in_place.error_message(), "Nettverkskortet finnes ikke lenger. Oppdater listen.");

    // Through an approving pkexec only the exit code is read.
    auto through_pkexec = run_elevated({helper, fake_pkexec("exec \"$@\""), false}, {"set-enabled", "9", "up"});
    ASSERT_FALSE(through_pkexec);
    EXPECT_EQ(through_pkexec.error_message(), change_failed_text);
}

TEST_F(FakeElevation, InPlaceSuccessAndSilentFailure) {
    std::string args_file = (dir_ / "helper-args").string();
    std::string ok_helper = script("ok-helper", "printf '%s\\n' \"$@\" > '" + args_file + "'\necho chatter");
    ASSERT_TRUE(run_elevated({ok_helper, "/nonexistent/pkexec", true}, {"set-enabled", "9", "up"}));
    std::ifstream in(args_file);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "set-enabled\n9\nup\n");

    // A helper that dies without a word must not read as an empty (invisible) failure.
    std::string mute = script("mute-helper", "exit 1");
    auto done = run_elevated({mute, "/nonexistent/pkexec", true}, {"set-enabled", "9", "up"});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error_message(), change_failed_text);
}

}  // namespace
}  // namespace zelmo::network
