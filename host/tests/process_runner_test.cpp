#include "network/process_runner.h"
#include "base/utf8_text.h"

#include <gtest/gtest.h>

#include <csignal>

namespace zelmo::network {
namespace {

result<process_output> sh(const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"-c", script, "sh"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_process("/bin/sh", args);
}

TEST(ProcessRunner, DrainsOneMegabyteOnBothStreamsAtOnce) {
    // Either stream alone fills a pipe many times over: a runner that reads one stream to its end before the
    // other never returns.
    auto run = sh("yes e | head -c 1048576 >&2 & yes o | head -c 1048576; wait");
    ASSERT_TRUE(run) << run.error_message();
    EXPECT_EQ(run->exit_code, 0);
    EXPECT_EQ(run->out.size(), 1048576u);
    EXPECT_EQ(run->err.size(), 1048576u);
    EXPECT_EQ(run->out.substr(0, 4), "o\no\n");
    EXPECT_EQ(run->err.substr(0, 4), "e\ne\n");
}

TEST(ProcessRunner, ChildrenStartWithDefaultSignalHandling) {
    // The D-Bus client in this process ignores SIGPIPE; a child must not inherit that (it would print write
    // errors where it should end quietly).
    auto previous = std::signal(SIGPIPE, SIG_IGN);
    auto run = sh("yes | head -c 10 >/dev/null; yes | head -c 10");
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(run) << run.error_message();
    EXPECT_EQ(run->err, "");
    EXPECT_EQ(run->out, "y\ny\ny\ny\ny\n");
}

TEST(ProcessRunner, AnArgumentReachesTheChildAsOneElement) {
    const std::string tricky = "a \"quoted\" 'single' ; rm -rf / ; $(id) `id` \\ \t end ";
    auto run = sh("printf '%s|' \"$#\" \"$1\"", {tricky});
    ASSERT_TRUE(run) << run.error_message();
    EXPECT_EQ(run->out, "1|" + tricky + "|");
}

TEST(ProcessRunner, ExitCodesStandardInputAndStartFailures) {
    auto code = sh("exit 3");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->exit_code, 3);

    auto killed = sh("kill -TERM $$");
    ASSERT_TRUE(killed);
    EXPECT_EQ(killed->exit_code, 128 + 15);

    auto input = sh("cat; echo done");  // standard input is empty, so this ends at once
    ASSERT_TRUE(input);
    EXPECT_EQ(input->out, "done\n");

    auto missing = run_process("/nonexistent/zelmo-program", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error_message(), "No such file or directory");
}

TEST(ProcessRunner, ExtraEnvironmentReplacesAndAddsByName) {
    ::setenv("ZELMO_RUNNER_KEPT", "kept", 1);
    ::setenv("ZELMO_RUNNER_SET", "old", 1);
    auto run =
        run_process("/bin/sh", {"-c", "printf '%s|%s|%s' \"$ZELMO_RUNNER_KEPT\" \"$ZELMO_RUNNER_SET\" \"$LC_ALL\""},
                    {"ZELMO_RUNNER_SET=new", "LC_ALL=C"});
    ASSERT_TRUE(run) << run.error_message();
    EXPECT_EQ(run->out, "kept|new|C");
    ::unsetenv("ZELMO_RUNNER_KEPT");
    ::unsetenv("ZELMO_RUNNER_SET");
}

TEST(RunForOutput, TrimsRepairsAndPicksTheStreamByExitCode) {
    auto ok = run_for_output("/bin/sh", {"-c", "printf '\\n  \\342\\200\\203x\\377y\\n\\n'; echo ignored >&2"});
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, "x\xEF\xBF\xBDy");  // U+2003 trimmed, the stray byte replaced

    auto failed = run_for_output("/bin/sh", {"-c", "echo out; printf '  first\\nsecond \\n' >&2; exit 1"});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error_message(), "first\nsecond");

    auto silent = run_for_output("/bin/sh", {"-c", "echo out; exit 2"});
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error_message(), "");
}

TEST(Utf8Repair, IllFormedSequencesBecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(repair_utf8("bl\xC3\xA5"), "bl\xC3\xA5");
    EXPECT_EQ(repair_utf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(repair_utf8("a\xC3"), "a" + fffd);                            // cut short at the end
    EXPECT_EQ(repair_utf8("\xC0\xAF"), fffd + fffd);                        // overlong
    EXPECT_EQ(repair_utf8("\xED\xA0\x80"), fffd + fffd + fffd);             // surrogate
    EXPECT_EQ(repair_utf8("\xE2\x82x"), fffd + "x");                        // one maximal prefix, one replacement
    EXPECT_EQ(repair_utf8("\xF4\x90\x80\x80"), fffd + fffd + fffd + fffd);  // above U+10FFFF
}

// The one decoder every module uses (PLC strings, host names, the stored sign-in): well-formed means Unicode's
// definition at every edge, and what it decodes the encoder writes back byte for byte.
TEST(Utf8Decoder, AcceptsExactlyTheWellFormedSequences) {
    struct row {
        std::string bytes;
        bool valid;
    };
    const row rows[] = {
        {"", true},
        {"bl\xC3\xA5", true},
        {"\xDF\xBF", true},           // U+07FF
        {"\xE0\xA0\x80", true},       // U+0800, the smallest three-byte form
        {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
        {"\xEF\xBF\xBF", true},       // U+FFFF
        {"\xF0\x90\x80\x80", true},   // U+10000
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xC1\xBF", false},          // overlong two-byte
        {"\xE0\x9F\xBF", false},      // overlong three-byte
        {"\xF0\x8F\xBF\xBF", false},  // overlong four-byte
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF5\x80\x80\x80", false},  // no such lead byte
        {"a\xE2\x82", false},         // cut short
        {"\x80", false},              // lone continuation byte
    };
    for (const auto& r : rows) {
        EXPECT_EQ(is_valid_utf8(r.bytes), r.valid) << testing::PrintToString(r.bytes);
        if (!r.valid) continue;
        std::string again;
        for (std::size_t i = 0; i < r.bytes.size();) append_utf8(again, *next_code_point(r.bytes, i));
        EXPECT_EQ(again, r.bytes);
    }
}

}  // namespace
}  // namespace zelmo::network
