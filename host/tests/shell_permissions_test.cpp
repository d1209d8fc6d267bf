// The permission table in front of the shell's services: what it grants, and that a refused call runs nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "shell/permissions.h"
#include "shell/services/dialogs.h"
#include "shell/services/file_writes.h"

namespace zelmo::shell {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr std::string_view own_origin = "zelmo://localhost";

struct call_outcome {
    bool ran = false;
    std::optional<result<json>> reply;
};

// A registry with the gate and a counting handler under each name the cases use.
class gated_registry {
public:
    explicit gated_registry(const std::vector<std::string>& names) {
        for (auto& n : names)
            registry.add(n, [this](invoke_request& r) {
                ++runs;
                r.reply(json("ran"));
            });
        install_permission_gate(registry, program_grants(), [](std::string_view o) { return o == own_origin; });
    }
    call_outcome call(const std::string& name, const std::string& label, const std::string& origin) {
        call_outcome out;
        int before = runs;
        invoke_request r{name, json::object(), label, origin, [&](result<json> v) { out.reply = std::move(v); }};
        registry.handle(r);
        out.ran = runs != before;
        return out;
    }
    plugin_registry registry;
    int runs = 0;
};

TEST(ShellPermissions, TableHoldsTheGrantedOperationsOnce) {
    const auto& t = program_grants();
    EXPECT_EQ(t.granted.size(), 127u);  // with the window's three preview operations
    EXPECT_EQ(t.record_count(), 159u);
    std::size_t doubled = 0;
    for (auto& [key, list] : t.granted) doubled += list.size() == 2;
    EXPECT_EQ(doubled, 32u);
    EXPECT_TRUE(t.denied.empty());
    EXPECT_FALSE(t.host_command_check);
    EXPECT_TRUE(t.granted.count("plugin:app|vendra_version"));
    EXPECT_TRUE(t.granted.count("plugin:fs|scope-app-recursive"));
}

TEST(ShellPermissions, GrantsAndRefusalsAsATable) {
    struct row {
        const char* name;
        const char* label;
        std::string_view origin;
        bool allowed;
    };
    const std::string remote = "https://evil.example";
    const std::vector<row> rows = {
        {"plugin:app|version", "main", own_origin, true},
        {"plugin:window|toggle_maximize", "main", own_origin, true},
        {"plugin:window|is_maximized", "main", own_origin, true},
        {"plugin:window|start_dragging", "main", own_origin, true},
        {"plugin:dialog|message", "main", own_origin, true},
        {"plugin:dialog|save", "main", own_origin, true},
        {"plugin:fs|write_file", "main", own_origin, true},
        {"plugin:process|restart", "main", own_origin, true},
        {"plugin:sql|execute", "main", own_origin, true},
        {"plugin:opener|open_url", "main", own_origin, true},
        {"plugin:event|listen", "main", own_origin, true},
        // another window, a remote page
        {"plugin:app|version", "second", own_origin, false},
        {"plugin:window|close", "main-2", own_origin, false},
        {"plugin:app|version", "main", remote, false},
        {"plugin:dialog|message", "main", "", false},
        // operations outside the grant
        {"plugin:window|maximize", "main", own_origin, false},
        {"plugin:window|unmaximize", "main", own_origin, false},
        {"plugin:window|set_title", "main", own_origin, false},
        {"plugin:window|show", "main", own_origin, false},
        {"plugin:window|hide", "main", own_origin, false},
        {"plugin:fs|write_text_file", "main", own_origin, false},
        {"plugin:fs|remove", "main", own_origin, false},
        {"plugin:fs|rename", "main", own_origin, false},
        {"plugin:fs|copy_file", "main", own_origin, false},
        {"plugin:process|exit", "main", own_origin, false},
        {"plugin:shell|execute", "main", own_origin, false},
    };
    std::vector<std::string> names;
    for (auto& r : rows) names.push_back(r.name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    gated_registry gated(names);
    for (auto& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " from " + r.label + " at " + std::string(r.origin));
        auto out = gated.call(r.name, r.label, std::string(r.origin));
        ASSERT_TRUE(out.reply.has_value());
        EXPECT_EQ(out.ran, r.allowed);
        EXPECT_EQ(out.reply->ok(), r.allowed);
        if (!r.allowed) EXPECT_EQ(out.reply->error_message(), "Command " + std::string(r.name) + " not allowed by ACL");
    }
}

TEST(ShellPermissions, AnOperationOutsideTheGrantIsRefusedEvenWhereNoServiceHasIt) {
    gated_registry gated({});
    auto out = gated.call("plugin:window|set_title", "main", std::string(own_origin));
    EXPECT_EQ(out.reply->error_message(), "Command plugin:window|set_title not allowed by ACL");
}

TEST(ShellPermissions, HostCommandsPassFromOurPageOnlyAndAnyWindow) {
    const auto& t = program_grants();
    EXPECT_TRUE(check_call(t, "check_network_port", caller{"main", "main", true}));
    EXPECT_TRUE(check_call(t, "check_network_port", caller{"other", "other", true}));
    EXPECT_FALSE(check_call(t, "check_network_port", caller{"main", "main", false}));
    EXPECT_FALSE(check_call(t, "load_login_credentials", caller{"main", "main", false}));
}

TEST(ShellPermissions, ScopesComeWithTheGrant) {
    const auto& t = program_grants();
    auto open_path = check_call(t, "plugin:opener|open_path", caller{"main", "main", true});
    ASSERT_TRUE(open_path);
    ASSERT_NE(open_path->command_scope, nullptr);
    EXPECT_EQ(open_path->command_scope->allow.size(), 2u);
    auto open_url = check_call(t, "plugin:opener|open_url", caller{"main", "main", true});
    ASSERT_TRUE(open_url);
    EXPECT_EQ(open_url->command_scope, nullptr);
    ASSERT_NE(open_url->service_scope, nullptr);
    EXPECT_EQ(open_url->service_scope->allow.size(), 4u);
    auto write = check_call(t, "plugin:fs|write_file", caller{"main", "main", true});
    ASSERT_TRUE(write && write->service_scope);
    EXPECT_TRUE(write->service_scope->allow.empty());
}

TEST(ShellPermissions, GlobMatchesLabels) {
    EXPECT_TRUE(glob_matches("main", "main"));
    EXPECT_FALSE(glob_matches("main", "main2"));
    EXPECT_FALSE(glob_matches("main", "mai"));
    EXPECT_TRUE(glob_matches("win-*", "win-3"));
    EXPECT_TRUE(glob_matches("*", ""));
    EXPECT_TRUE(glob_matches("a?c*", "abcdef"));
    EXPECT_FALSE(glob_matches("a?c", "ac"));
}

// A save dialog that answers a fixed path, as the user's choice.
class chosen_path_dialogs final : public dialog_backend {
public:
    explicit chosen_path_dialogs(std::string path) : path_(std::move(path)) {}
    void show_message(const message_dialog& d, std::function<void(result<std::string>)> done) override {
        shown = d;
        done(d.cancel_label ? *d.cancel_label : d.ok_label);
    }
    void show_save(const save_dialog&, std::function<void(result<std::optional<std::string>>)> done) override {
        done(std::optional<std::string>(path_));
    }
    void show_prompt(const prompt_dialog&, std::function<void(result<std::optional<std::string>>)> done) override {
        done(std::optional<std::string>{});
    }
    std::optional<message_dialog> shown;

private:
    std::string path_;
};

class FileWriteScope : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zelmo-fs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        install_permission_gate(registry, program_grants(), [](std::string_view o) { return o == own_origin; });
    }
    void TearDown() override { fs::remove_all(dir); }

    result<json> call(const std::string& name, json args) {
        std::optional<result<json>> out;
        invoke_request r{name, std::move(args), "main", std::string(own_origin),
                         [&](result<json> v) { out = std::move(v); }};
        registry.handle(r);
        EXPECT_TRUE(out.has_value());
        return out ? std::move(*out) : result<json>(fail("no reply"));
    }

    fs::path dir;
    plugin_registry registry;
    file_scope scope;
};

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(FileWriteScope, WritesOnlyWhereTheSaveDialogPointed) {
    const auto chosen = (dir / "modell.json").string();
    chosen_path_dialogs dialogs(chosen);
    register_dialog_services(registry, dialogs, scope);
    register_file_write_services(registry, scope);

    // Before the dialog has returned the path, nothing may be written there.
    auto early = call("plugin:fs|write_file", {{"path", chosen}, {"base64", "aGVp"}});
    EXPECT_FALSE(early.ok());
    EXPECT_FALSE(fs::exists(chosen));

    auto saved = call("plugin:dialog|save", {{"defaultPath", "modell.json"}});
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), chosen);

    auto written = call("plugin:fs|write_file", {{"path", chosen}, {"base64", "aGVpIHDDpSBkZWc="}});
    ASSERT_TRUE(written.ok()) << written.error_message();
    EXPECT_EQ(read_all(chosen), "hei på deg");

    // A neighbour, a relative form of it, and a path that walks out and back are not the chosen file... except
    // the last, which names the very same file.
    const std::vector<std::pair<std::string, bool>> paths = {
        {(dir / "annen.json").string(), false},
        {"modell.json", false},
        {(dir / "x" / ".." / "modell.json").string(), true},
    };
    for (auto& [path, allowed] : paths) {
        SCOPED_TRACE(path);
        auto r = call("plugin:fs|write_file", {{"path", path}, {"base64", "YQ=="}});
        EXPECT_EQ(r.ok(), allowed);
    }
    EXPECT_FALSE(fs::exists(dir / "annen.json"));
}

TEST_F(FileWriteScope, RefusedOperationsChangeNothing) {
    const auto chosen = (dir / "bilde.png").string();
    chosen_path_dialogs dialogs(chosen);
    register_dialog_services(registry, dialogs, scope);
    register_file_write_services(registry, scope);
    ASSERT_TRUE(call("plugin:dialog|save", json::object()).ok());
    ASSERT_TRUE(call("plugin:fs|write_file", {{"path", chosen}, {"base64", "b2xk"}}).ok());
    for (auto name : {"plugin:fs|write_text_file", "plugin:fs|remove", "plugin:fs|rename", "plugin:fs|copy_file"}) {
        auto r = call(name, {{"path", chosen}, {"oldPath", chosen}, {"newPath", chosen + ".x"}, {"data", "new"}});
        EXPECT_EQ(r.error_message(), std::string("Command ") + name + " not allowed by ACL");
    }
    EXPECT_EQ(read_all(chosen), "old");
    EXPECT_FALSE(fs::exists(chosen + ".x"));
    // Bad Base64 leaves the old file whole.
    EXPECT_FALSE(call("plugin:fs|write_file", {{"path", chosen}, {"base64", "@@@@"}}).ok());
    EXPECT_EQ(read_all(chosen), "old");
}

// Issue 38: the save went through the fixed name "<chosen>.zelmo-part", opened following links, so a link planted
// there by anyone who may write to the folder made the save overwrite any file the user can write.
TEST_F(FileWriteScope, ASaveFollowsNoLinkPlantedInTheFolder) {
    const auto chosen = dir / "rapport.csv";
    const auto victim = dir / "victim.txt";
    std::ofstream(victim) << "mine";
    chosen_path_dialogs dialogs(chosen.string());
    register_dialog_services(registry, dialogs, scope);
    register_file_write_services(registry, scope);
    ASSERT_TRUE(call("plugin:dialog|save", json::object()).ok());

    struct planted_case {
        const char* what;
        fs::path link;  // made to point at the victim before the save
    } cases[] = {
        {"the old temporary name", fs::path(chosen.string() + ".zelmo-part")},
        {"the chosen name itself", chosen},  // replaced by the new file, not followed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(chosen);
        fs::create_symlink(victim, c.link);
        auto written = call("plugin:fs|write_file", {{"path", chosen.string()}, {"base64", "YSxi"}});
        ASSERT_TRUE(written.ok()) << written.error_message();
        EXPECT_EQ(read_all(victim), "mine");
        EXPECT_FALSE(fs::is_symlink(chosen));
        EXPECT_EQ(read_all(chosen), "a,b");
        if (fs::is_symlink(c.link)) fs::remove(c.link);
    }
    // Nothing is left behind, and the file has the permissions any new file of the user gets.
    const auto mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(fs::status(chosen).permissions(), fs::perms(0666 & ~mask));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"rapport.csv", "victim.txt"}));
}

// A save over a file that is the user's alone (0600) went through a new file made with the umask, so the saved file
// came out readable by every user of the machine.
TEST_F(FileWriteScope, ASaveOverAFileKeepsItsPermissions) {
    const auto chosen = dir / "privat.csv";
    chosen_path_dialogs dialogs(chosen.string());
    register_dialog_services(registry, dialogs, scope);
    register_file_write_services(registry, scope);
    ASSERT_TRUE(call("plugin:dialog|save", json::object()).ok());
    const auto mask = ::umask(022);
    for (auto mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::ofstream(chosen) << "gammel";
        fs::permissions(chosen, mode);
        auto written = call("plugin:fs|write_file", {{"path", chosen.string()}, {"base64", "YSxi"}});
        ASSERT_TRUE(written.ok()) << written.error_message();
        EXPECT_EQ(read_all(chosen), "a,b");
        EXPECT_EQ(fs::status(chosen).permissions(), mode);
    }
    ::umask(mask);
}

// Issue 50: a save cut off by a crash left its hidden temporary file beside the chosen one for ever (394 MB after 15
// kills). The next save into the folder removes such leftovers, but nothing a running save may still be writing,
// and nothing that only looks like one.
TEST_F(FileWriteScope, ASaveClearsTheTemporaryFilesOfSavesCutOffBefore) {
    const auto chosen = dir / "rapport.csv";
    const auto victim = dir / "victim.txt";
    std::ofstream(victim) << "mine";
    chosen_path_dialogs dialogs(chosen.string());
    register_dialog_services(registry, dialogs, scope);
    register_file_write_services(registry, scope);
    ASSERT_TRUE(call("plugin:dialog|save", json::object()).ok());

    enum kind { file, locked_file, link, folder };
    struct leftover_case {
        const char* name;
        kind what;
        bool old;
        bool removed;
    } cases[] = {
        {".zelmo-0123456789abcdef.part", file, true, true},          // a save killed long ago
        {".zelmo-1111111111111111.part", file, false, false},        // may be a save in progress elsewhere
        {".zelmo-2222222222222222.part", locked_file, true, false},  // a save in progress, however old
        {".zelmo-3333333333333333.part", link, true, false},         // not a file a save makes
        {".zelmo-4444444444444444.part", folder, true, false},       // nor this
        {".zelmo-notater.part", file, true, false},                  // the user's own name
        {".zelmo-0123456789abcdef.part.bak", file, true, false},
    };
    std::vector<int> locks;
    for (const auto& c : cases) {
        const auto p = dir / c.name;
        switch (c.what) {
        case file: std::ofstream(p) << "half"; break;
        case locked_file: {
            std::ofstream(p) << "half";
            int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            locks.push_back(fd);
            break;
        }
        case link: fs::create_symlink(victim, p); break;
        case folder: fs::create_directory(p); break;
        }
        if (c.old) {
            const timespec hour_ago{::time(nullptr) - 3600, 0};
            const timespec times[2] = {hour_ago, hour_ago};
            ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
        }
    }
    auto written = call("plugin:fs|write_file", {{"path", chosen.string()}, {"base64", "YSxi"}});
    ASSERT_TRUE(written.ok()) << written.error_message();
    EXPECT_EQ(read_all(chosen), "a,b");
    for (const auto& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.removed) << c.name;
    EXPECT_EQ(read_all(victim), "mine");
    for (int fd : locks) ::close(fd);
}

TEST_F(FileWriteScope, MessageDialogAnswersTheChosenLabel) {
    chosen_path_dialogs dialogs("/unused");
    register_dialog_services(registry, dialogs, scope);
    auto r = call("plugin:dialog|message", {{"title", "Ulagrede endringer"},
                                            {"message", "«Skip» har ulagrede endringer. Vil du forkaste dem?"},
                                            {"kind", "warning"},
                                            {"okLabel", "Forkast"},
                                            {"cancelLabel", "Behold"}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), "Behold");
    ASSERT_TRUE(dialogs.shown);
    EXPECT_EQ(dialogs.shown->ok_label, "Forkast");
    EXPECT_EQ(dialogs.shown->title, "Ulagrede endringer");
    EXPECT_FALSE(call("plugin:dialog|message", {{"title", "x"}}).ok());  // no message
    EXPECT_FALSE(call("plugin:dialog|message", {{"message", "x"}, {"kind", "question"}}).ok());
}

TEST_F(FileWriteScope, WithoutAWindowDialogsFailSoThePageFallsBack) {
    no_dialogs dialogs;
    register_dialog_services(registry, dialogs, scope);
    register_file_write_services(registry, scope);
    EXPECT_EQ(call("plugin:dialog|message", {{"message", "hei"}}).error_message(), dialogs_unavailable_text);
    EXPECT_EQ(call("plugin:dialog|save", json::object()).error_message(), dialogs_unavailable_text);
}

}  // namespace
}  // namespace zelmo::shell
