#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/launch_options.h"
#include "shell/app_config.h"

namespace zelmo {
namespace {

TEST(LaunchOptions, PortValues) {
    struct row {
        std::vector<std::string> args;
        bool ok;
        int port;
    };
    const row rows[] = {
        {{"--serve", "--port", "8080"}, true, 8080},
        {{"--port=1"}, true, 1},
        {{"--port", "65535"}, true, 65535},
        {{"--port", "0"}, true, 0},  // the system chooses
        {{"--port", "65536"}, false, 0},
        {{"--port", "-1"}, false, 0},
        {{"--port", "80a"}, false, 0},
        {{"--port", ""}, false, 0},
        {{"--port"}, false, 0},
    };
    for (const auto& r : rows) {
        auto parsed = parse_launch_options(r.args);
        ASSERT_EQ(parsed.ok(), r.ok) << r.args.back();
        if (r.ok) EXPECT_EQ(*parsed->port, r.port);
    }
    auto other = parse_launch_options({"--something", "x"});
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(other->serve);
    EXPECT_EQ(other->original_args.size(), 2u);
}

TEST(AppConfig, VersionMustBeSemantic) {
    auto config = shell::assemble_config();
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->version_text, "1.8.0");
    EXPECT_EQ(config->identifier, "com.fennrik.zelmo-intern-v1");
    EXPECT_EQ(config->window.width, 1280);
    EXPECT_NE(config->updater.endpoint.find(":8500/api/v3/app/update/vendra/{{target}}/{{arch}}/{{current_version}}"),
              std::string::npos);
    for (const char* bad : {"1.8", "1.8.0.1", "01.8.0", "x.y.z", ""})
        EXPECT_FALSE(shell::assemble_config(bad).ok()) << bad;
}

std::pair<int, std::string> run_program(const std::string& args) {
    std::string cmd = std::string(ZELMO_TEST_PROGRAM) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    int status = p ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Program, BadPortEndsWithAMessage) {
    auto [code, out] = run_program("--serve --port 99999");
    EXPECT_NE(code, 0);
    EXPECT_NE(out.find("Ugyldig port"), std::string::npos) << out;
}

}  // namespace
}  // namespace zelmo
