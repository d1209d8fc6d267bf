// The shell's SQL service with the ship cache migration: the frozen migration text, what the first load of a
// database creates and books, the loads that must fail and leave the database as it was, which URLs are accepted,
// and the safe form of the page's statements.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <limits>
#include <random>
#include <thread>

#include "app/cache_migration.h"
#include "shell/seam_wire.h"
#include "shell/sql/sql_service.h"
#include "support/open_entries.h"
#include "support/test_time.h"

namespace zelmo::shell::sql {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view url = "sqlite:zelmo-intern.db";
// The limit of a step that builds tens of megabytes before the reply cap stops it (about 4 s on a quiet machine).
constexpr std::chrono::milliseconds heavy_step = 40s;

// The migration text as it is described line by line: 18 lines, 653 bytes, no line end after the last.
std::string described_migration_text() {
    const std::string s12(12, ' '), s16(16, ' '), s20(20, ' ');
    const std::string lines[] = {
        "",
        s16 + "CREATE TABLE IF NOT EXISTS ship_general_cache (",
        s20 + "ship_id INTEGER PRIMARY KEY NOT NULL,",
        s20 + "data TEXT NOT NULL,",
        s20 + "synced_at INTEGER NOT NULL",
        s16 + ");",
        "",
        s16 + "CREATE TABLE IF NOT EXISTS ship_position_cache (",
        s20 + "ship_id INTEGER PRIMARY KEY NOT NULL,",
        s20 + "data TEXT NOT NULL,",
        s20 + "synced_at INTEGER NOT NULL",
        s16 + ");",
        "",
        s16 + "CREATE TABLE IF NOT EXISTS sync_metadata (",
        s20 + "sync_key TEXT PRIMARY KEY NOT NULL,",
        s20 + "synced_at INTEGER NOT NULL",
        s16 + ");",
        s12,
    };
    std::string text;
    for (std::size_t i = 0; i < std::size(lines); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Opens a database file directly, as a tool (or the sqlite3 shell) would.
struct raw_db {
    sqlite3* db = nullptr;
    explicit raw_db(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK); }
    ~raw_db() { sqlite3_close(db); }
    void exec(const std::string& sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
    }
    // Every row the query gives, as text, one line per row.
    std::string dump(const std::string& sql) {
        std::string out;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* target, int n, char** values, char**) {
                auto& s = *static_cast<std::string*>(target);
                for (int i = 0; i < n; ++i) s += std::string(values[i] ? values[i] : "NULL") + "|";
                s += "\n";
                return 0;
            },
            &out, nullptr);
        return out;
    }
    std::string schema_and_bookkeeping() {
        // The bookkeeping table itself is created before any check, so only its rows count.
        return dump(std::string("SELECT type, name, sql FROM sqlite_master WHERE tbl_name <> '") + bookkeeping_table +
                    "' ORDER BY name") +
               dump(std::string("SELECT version, description, success, hex(checksum), execution_time FROM ") +
                    bookkeeping_table + " ORDER BY version");
    }
};

// The threads this process has now.
std::size_t thread_count() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// Polls `condition` until it holds or `limit` has passed; answers its last value.
template <class Condition>
bool eventually(Condition condition, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class sql_service_test : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("zelmo-sql-" + std::to_string(std::random_device{}()));
    fs::path folder = root / "com.fennrik.zelmo-intern-v1";
    fs::path file = folder / "zelmo-intern.db";
    std::unique_ptr<sql_service> service = make_service(app_migrations());

    ~sql_service_test() override {
        service.reset();
        fs::remove_all(root);
    }

    std::unique_ptr<sql_service> make_service(migration_lists migrations) {
        return std::make_unique<sql_service>(folder, std::move(migrations));
    }

    // Hands the call over (the service only queues it) and answers the future of its reply.
    std::future<result<json>> send(const std::string& operation, json args, std::uint64_t client = 0) {
        plugin_registry registry;
        register_sql_service(registry, *service);
        auto promise = std::make_shared<std::promise<result<json>>>();
        auto reply = promise->get_future();
        invoke_request request{"plugin:sql|" + operation,
                               std::move(args),
                               "main",
                               "",
                               [promise](result<json> r) { promise->set_value(std::move(r)); },
                               client};
        registry.handle(request);
        return reply;
    }

    // `limit` is a quiet machine's (scaled): 20 s, and more for the steps that build tens of megabytes (heavy_step).
    result<json> call(const std::string& operation, json args, std::uint64_t client = 0,
                      std::chrono::milliseconds limit = 20s) {
        auto reply = send(operation, std::move(args), client);
        if (reply.wait_for(test::scaled(limit)) != std::future_status::ready) return fail("no reply");
        return reply.get();
    }

    result<json> load(std::string_view which = url, std::uint64_t client = 0) {
        return call("load", {{"db", which}}, client);
    }
};

TEST(migration_text, is_frozen_byte_for_byte) {
    const std::string_view text = create_ship_cache_tables_sql();
    EXPECT_EQ(text.size(), 653u);
    EXPECT_EQ(text, described_migration_text());
    EXPECT_EQ(hex(sha384(text)),
              "5e41cfc8952b8c0ce25993e309e8521a65b807b6641813e11eeb19c0db8a694711aad71e2690858e0362faa6bdb46aee");
    auto lists = app_migrations();
    ASSERT_EQ(lists.size(), 1u);
    const auto& m = lists.at("sqlite:zelmo-intern.db").at(0);
    EXPECT_EQ(m.version, 1);
    EXPECT_EQ(m.description, "create_ship_cache_tables");
    EXPECT_EQ(m.kind, migration_kind::up);
}

TEST(user_data_folder, follows_xdg_data_home_else_the_home_folder) {
    const char* saved_data = std::getenv("XDG_DATA_HOME");
    const char* saved_home = std::getenv("HOME");
    const std::string data = saved_data ? saved_data : "", home = saved_home ? saved_home : "";
    ::setenv("HOME", "/home/tester", 1);
    ::setenv("XDG_DATA_HOME", "/data/here", 1);
    EXPECT_EQ(*user_data_folder("com.fennrik.zelmo-intern-v1"), fs::path("/data/here/com.fennrik.zelmo-intern-v1"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(*user_data_folder("id"), fs::path("/home/tester/.local/share/id"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(*user_data_folder("id"), fs::path("/home/tester/.local/share/id"));
    ::unsetenv("HOME");
    EXPECT_FALSE(user_data_folder("id").ok());
    saved_home ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
    saved_data ? ::setenv("XDG_DATA_HOME", data.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}

TEST_F(sql_service_test, the_first_load_creates_the_folder_the_file_and_books_migration_1) {
    EXPECT_FALSE(fs::exists(root)) << "nothing may be created before the page loads the database";
    auto r = load();
    ASSERT_TRUE(r.ok()) << r.error_message();
    EXPECT_EQ(r.value(), json(url));
    ASSERT_TRUE(fs::exists(file));

    raw_db db(file);
    EXPECT_EQ(db.dump("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              std::string(bookkeeping_table) + "|\nship_general_cache|\nship_position_cache|\nsync_metadata|\n");
    EXPECT_EQ(
        db.dump(std::string("SELECT version, description, success, length(checksum), hex(checksum), "
                            "execution_time >= 0, installed_on IS NOT NULL FROM ") +
                bookkeeping_table),
        "1|create_ship_cache_tables|1|48|" +
            [] {
                std::string h = hex(sha384(create_ship_cache_tables_sql()));
                for (auto& c : h) c = static_cast<char>(std::toupper(c));
                return h;
            }() +
            "|1|1|\n");

    // The next start of the program (a new service over the same folder) finds migration 1 booked and runs nothing.
    const std::string before =
        db.schema_and_bookkeeping() + db.dump(std::string("SELECT installed_on FROM ") + bookkeeping_table);
    service = make_service(app_migrations());
    ASSERT_TRUE(load().ok());
    EXPECT_EQ(db.schema_and_bookkeeping() + db.dump(std::string("SELECT installed_on FROM ") + bookkeeping_table),
              before);
}

// The database sits beside the web view's storage, which holds the sign-in's token. The first load makes the folder
// and the database the user's alone, and narrows what an earlier start left open to every user.
TEST_F(sql_service_test, the_loaded_database_and_its_folder_are_the_users_alone) {
    const auto old_mask = ::umask(022);
    for (const bool made_before : {false, true}) {
        SCOPED_TRACE(made_before ? "a folder an earlier start left open" : "a new folder");
        service = make_service(app_migrations());
        fs::remove_all(root);
        if (made_before) zelmo::testing::leave_open(folder, "zelmo-intern.db-journal-old", "webview");
        ASSERT_TRUE(load().ok());
        ASSERT_TRUE(call("execute", {{"db", url},
                                     {"query", "INSERT OR REPLACE INTO sync_metadata VALUES ('a', 1)"},
                                     {"values", json::array()}})
                        .ok());
        EXPECT_EQ(zelmo::testing::open_entries(folder), std::vector<std::string>{});
        ASSERT_TRUE(fs::exists(file));
    }
    ::umask(old_mask);
}

TEST_F(sql_service_test, tables_made_by_hand_are_kept_and_migration_1_is_booked) {
    fs::create_directories(folder);
    {
        raw_db db(file);
        db.exec(
            "CREATE TABLE ship_general_cache (ship_id INTEGER PRIMARY KEY, data TEXT, synced_at INTEGER, extra TEXT);"
            "INSERT INTO ship_general_cache VALUES (7, 'x', 1, 'kept')");
    }
    ASSERT_TRUE(load().ok());
    raw_db db(file);
    EXPECT_EQ(db.dump("SELECT * FROM ship_general_cache"), "7|x|1|kept|\n");
    EXPECT_EQ(db.dump(std::string("SELECT version FROM ") + bookkeeping_table), "1|\n");
}

TEST_F(sql_service_test, a_load_that_fails_leaves_the_database_as_it_was) {
    struct failing_case {
        const char* label;
        std::string prepare;  // run on a database that has applied migration 1 (empty: a fresh database)
        std::string planted;  // run on a fresh database instead
        std::string expected;
        migration_lists migrations = app_migrations();
    };
    std::string crlf_text(create_ship_cache_tables_sql());
    for (std::size_t at = 0; (at = crlf_text.find('\n', at)) != std::string::npos; at += 2) crlf_text.insert(at, "\r");
    migration_lists crlf = app_migrations();
    crlf.begin()->second[0].sql = crlf_text;
    migration_lists one_blank_more = app_migrations();
    one_blank_more.begin()->second[0].sql += " ";

    const std::string table = bookkeeping_table;
    std::vector<failing_case> cases = {
        {"checksum changed", "UPDATE " + table + " SET checksum = zeroblob(48)", "",
         "migration 1 was previously applied but has been modified"},
        {"a newer build booked version 2",
         "INSERT INTO " + table +
             " (version, description, success, checksum, execution_time) VALUES (2, 'later', 1, zeroblob(48), 5)",
         "", "migration 2 was previously applied but is missing in the resolved migrations"},
        {"a row left unfinished", "UPDATE " + table + " SET success = 0", "",
         "migration 1 is partially applied; fix and remove row from `" + table + "` table"},
        {"carriage-return line ends", "", "", "migration 1 was previously applied but has been modified", crlf},
        {"one blank more", "", "", "migration 1 was previously applied but has been modified", one_blank_more},
        {"an index in the way of the second table", "", "CREATE TABLE t (x); CREATE INDEX ship_position_cache ON t (x)",
         "while executing migration 1: there is already an index named ship_position_cache"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        service.reset();
        fs::remove_all(root);
        fs::create_directories(folder);
        if (!c.planted.empty()) {
            raw_db(file).exec(c.planted);
        } else {
            service = make_service(app_migrations());
            ASSERT_TRUE(load().ok());
            service.reset();
            if (!c.prepare.empty()) raw_db(file).exec(c.prepare);
        }
        const std::string before = raw_db(file).schema_and_bookkeeping();
        service = make_service(c.migrations);
        auto r = load();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error_message(), c.expected);
        EXPECT_EQ(raw_db(file).schema_and_bookkeeping(), before);
        // The page's statements fail too, and a second load fails the same way rather than skip the checks.
        EXPECT_EQ(call("select", {{"db", url}, {"query", "SELECT 1"}}).error_message(),
                  "Databasen sqlite:zelmo-intern.db er ikke lastet.");
        EXPECT_EQ(load().error_message(), c.expected);
    }
}

TEST_F(sql_service_test, only_a_bare_file_name_is_accepted_and_only_the_exact_url_migrates) {
    for (const char* refused :
         {"sqlite:../x.db", "sqlite:/tmp/x.db", "sqlite:a/b.db", "sqlite:a\\b.db", "sqlite:", "sqlite:..",
          "zelmo-intern.db", "SQLITE:zelmo-intern.db", "sqlite::memory:", "sqlite:a\nb.db", "sqlite:x.db-wal",
          "sqlite:file:x.db", "sqlite:.db", "sqlite:x.DB", "sqlite:bl\u00e5.db", "sqlite:x y.db"}) {
        auto r = load(refused);
        ASSERT_FALSE(r.ok()) << refused;
        EXPECT_EQ(r.error_message(), std::string("Ugyldig database «") + refused +
                                         "»: oppgi «sqlite:» og et filnavn av bokstaver, sifre, «-», «_» og «.» som "
                                         "slutter på «.db».");
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(load(std::string("sqlite:x\0y", 10)).ok(), false);

    ASSERT_TRUE(load("sqlite:Zelmo-Intern.db").ok());
    raw_db other(folder / "Zelmo-Intern.db");
    EXPECT_EQ(other.dump("SELECT name FROM sqlite_master WHERE name LIKE 'ship%'"), "");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(sql_service_test, statements_bind_their_values_and_run_one_at_a_time) {
    ASSERT_TRUE(load().ok());
    const json db = url;
    auto pragma = call("select", {{"db", db}, {"query", "PRAGMA journal_mode = WAL"}, {"values", json::array()}});
    EXPECT_EQ(pragma.value(), (json::array({{{"journal_mode", "wal"}}})));
    EXPECT_TRUE(
        call("execute", {{"db", db}, {"query", "PRAGMA busy_timeout = 15000"}, {"values", json::array()}}).ok());

    const std::string upsert =
        "INSERT INTO ship_general_cache (ship_id, data, synced_at) VALUES ($1, $2, $3) "
        "ON CONFLICT(ship_id) DO UPDATE SET data = excluded.data, synced_at = excluded.synced_at";
    const std::string hostile = "x'); DROP TABLE ship_general_cache; --";
    auto inserted = call("execute", {{"db", db}, {"query", upsert}, {"values", {42, hostile, 1700000000000}}});
    ASSERT_TRUE(inserted.ok()) << inserted.error_message();
    EXPECT_EQ(inserted.value(), (json{{"rowsAffected", 1}, {"lastInsertId", 42}}));
    ASSERT_TRUE(call("execute", {{"db", db}, {"query", upsert}, {"values", {42, "second", 5}}}).ok());

    auto rows = call("select", {{"db", db},
                                {"query",
                                 "SELECT ship_id, data, synced_at, NULL AS absent, 1.5 AS half FROM "
                                 "ship_general_cache WHERE ship_id = $1"},
                                {"values", json::array({42})}});
    ASSERT_TRUE(rows.ok()) << rows.error_message();
    EXPECT_EQ(
        rows.value(),
        (json::array({{{"ship_id", 42}, {"data", "second"}, {"synced_at", 5}, {"absent", nullptr}, {"half", 1.5}}})));
    auto hostile_row = call("select", {{"db", db},
                                       {"query", "SELECT count(*) AS n FROM ship_general_cache WHERE data = $1"},
                                       {"values", json::array({hostile})}});
    EXPECT_EQ(hostile_row.value()[0]["n"], 0);

    struct refused_case {
        const char* query;
        json values;
        const char* text;
    } refused[] = {
        {"ATTACH DATABASE '/tmp/zelmo-attached.db' AS other", json::array(), "ATTACH og DETACH er ikke tillatt."},
        {"DETACH DATABASE main", json::array(), "ATTACH og DETACH er ikke tillatt."},
        {"VACUUM INTO '/tmp/zelmo-vacuum-copy.db'", json::array(), "ATTACH og DETACH er ikke tillatt."},
        {"VACUUM", json::array(), "VACUUM er ikke tillatt."},
        {"/* compact */ vacuum main", json::array(), "VACUUM er ikke tillatt."},
        {"SELECT load_extension('/tmp/libnothing.so')", json::array(), "Utvidelser kan ikke lastes."},
        {"SELECT 1; DROP TABLE sync_metadata", json::array(), "Bare én SQL-setning er tillatt per kall."},
        {"SELECT $1, $2", json::array({1}), "SQL-setningen trenger verdi nr. 2, men fikk 1."},
        {"SELECT :name", json::array({1}), "Parameteren :name støttes ikke; bruk $1, $2, …"},
    };
    for (const auto& c : refused) {
        auto r = call("execute", {{"db", db}, {"query", c.query}, {"values", c.values}});
        ASSERT_FALSE(r.ok()) << c.query;
        EXPECT_EQ(r.error_message(), c.text) << c.query;
    }
    EXPECT_FALSE(fs::exists("/tmp/zelmo-attached.db"));
    EXPECT_FALSE(fs::exists("/tmp/zelmo-vacuum-copy.db"));
    EXPECT_TRUE(call("select", {{"db", db}, {"query", "SELECT 1 AS one; -- a trailing comment\n"}}).ok());
    EXPECT_EQ(call("select", {{"db", db}, {"query", "SELECT name FROM sqlite_master WHERE name = 'sync_metadata'"}})
                  .value()
                  .size(),
              1u);
    EXPECT_EQ(call("select", {{"db", db}, {"query", "SELEC 1"}}).error_message(), "near \"SELEC\": syntax error");
    EXPECT_EQ(call("execute", {{"db", db}, {"query", 5}}).error_message(),
              "Ugyldig argument «query» for kommandoen plugin:sql|execute: fant tallet 5, ventet en tekst.");
}

TEST_F(sql_service_test, statements_sent_without_waiting_run_in_order_and_only_inside_their_transaction) {
    ASSERT_TRUE(load().ok());
    const json db = url;
    const std::string insert = "INSERT INTO ship_general_cache (ship_id, data, synced_at) VALUES ($1, 'x', 1)";
    auto in_transaction = [&](json id) {
        return send("execute", {{"db", db}, {"query", insert}, {"values", {id}}, {"inTransaction", true}});
    };
    // All sent before the first reply: they run in the order sent, so the rows land inside the transaction, a failing
    // one leaves it open for the rest, and those queued behind its end refuse to run on their own.
    std::vector<std::future<result<json>>> replies;
    replies.push_back(send("execute", {{"db", db}, {"query", "BEGIN IMMEDIATE"}}));
    replies.push_back(in_transaction(1));
    replies.push_back(in_transaction("ikke et tall"));
    replies.push_back(in_transaction(2));
    replies.push_back(send("execute", {{"db", db}, {"query", "ROLLBACK"}}));
    replies.push_back(in_transaction(3));
    std::vector<std::string> outcomes;
    for (auto& reply : replies) {
        ASSERT_EQ(reply.wait_for(test::scaled(20s)), std::future_status::ready);
        auto got = reply.get();
        outcomes.push_back(got.ok() ? "ok" : got.error_message());
    }
    EXPECT_EQ(outcomes[0], "ok");
    EXPECT_EQ(outcomes[1], "ok");
    EXPECT_NE(outcomes[2], "ok");
    EXPECT_EQ(outcomes[3], "ok");
    EXPECT_EQ(outcomes[4], "ok");
    EXPECT_EQ(outcomes[5],
              "Transaksjonen er allerede avsluttet, så setningen ble ikke kjørt. Ingenting av den er lagret.");
    EXPECT_EQ(call("select", {{"db", db}, {"query", "SELECT count(*) AS n FROM ship_general_cache"}}).value(),
              (json::array({{{"n", 0}}})));

    // Outside a transaction such a statement never runs; without the flag it runs as before.
    EXPECT_FALSE(in_transaction(4).get().ok());
    EXPECT_FALSE(call("execute", {{"db", db}, {"query", insert}, {"values", {5}}, {"inTransaction", "ja"}}).ok());
    EXPECT_TRUE(call("execute", {{"db", db}, {"query", insert}, {"values", {5}}, {"inTransaction", false}}).ok());
    EXPECT_EQ(call("select", {{"db", db}, {"query", "SELECT ship_id FROM ship_general_cache"}}).value(),
              (json::array({{{"ship_id", 5}}})));
}

TEST_F(sql_service_test, statements_need_a_loaded_database_and_close_ends_it) {
    EXPECT_EQ(call("execute", {{"db", url}, {"query", "SELECT 1"}}).error_message(),
              "Databasen sqlite:zelmo-intern.db er ikke lastet.");
    ASSERT_TRUE(load().ok());
    ASSERT_TRUE(load().ok()) << "a second load of an open database answers its URL again";
    EXPECT_EQ(call("close", {{"db", url}}).value(), json(true));
    EXPECT_EQ(call("select", {{"db", url}, {"query", "SELECT 1"}}).error_message(),
              "Databasen sqlite:zelmo-intern.db er ikke lastet.");
    EXPECT_EQ(call("close", {{"db", url}}).error_message(), "Databasen sqlite:zelmo-intern.db er ikke lastet.");
}

// Issue 15: fts3_tokenizer() handed out a library address and took a pointer that creating an fts3 table then
// called; writable_schema let a statement corrupt the schema. Only listed plain functions run, and the schema
// table is off limits.
TEST_F(sql_service_test, statements_reach_only_plain_functions_and_never_the_schema_table) {
    ASSERT_TRUE(load().ok());
    const json db = url;
    for (const char* query : {"SELECT fts3_tokenizer('simple')", "SELECT hex(fts3_tokenizer('simple'))",
                              "SELECT fts3_tokenizer('evil', x'4141414141414141')"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(call("select", {{"db", db}, {"query", query}}).error_message(),
                  "SQL-funksjonen fts3_tokenizer() er ikke tillatt.");
    }
    EXPECT_EQ(call("select", {{"db", db}, {"query", "SELECT sqlite_compileoption_get(0)"}}).error_message(),
              "SQL-funksjonen sqlite_compileoption_get() er ikke tillatt.");

    auto plain = call("select", {{"db", db},
                                 {"query",
                                  "SELECT abs(-2) AS a, upper('x') AS u, json_extract('{\"k\":3}', '$.k') AS j, "
                                  "'{\"k\":4}' ->> '$.k' AS arrow, strftime('%Y', 0, 'unixepoch') AS y, sqrt(16) AS r, "
                                  "count(*) OVER () AS n, COALESCE(NULL, 5) AS c"}});
    ASSERT_TRUE(plain.ok()) << plain.error_message();
    EXPECT_EQ(
        plain.value(),
        (json::array({{{"a", 2}, {"u", "X"}, {"j", 3}, {"arrow", 4}, {"y", "1970"}, {"r", 4.0}, {"n", 1}, {"c", 5}}})));
    for (const char* change : {"CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT, extra TEXT)",
                               "ALTER TABLE notes RENAME COLUMN body TO text", "ALTER TABLE notes DROP COLUMN extra",
                               "ALTER TABLE notes RENAME TO notater"}) {
        auto r = call("execute", {{"db", db}, {"query", change}});
        EXPECT_TRUE(r.ok()) << change << ": " << r.error_message();
    }

    ASSERT_TRUE(call("execute", {{"db", db}, {"query", "PRAGMA writable_schema = ON"}}).ok());
    auto corrupt = call("execute", {{"db", db},
                                    {"query",
                                     "UPDATE sqlite_master SET sql = 'CREATE TABLE x(' "
                                     "WHERE name = 'sync_metadata'"}});
    EXPECT_EQ(corrupt.error_message(), "table sqlite_master may not be modified");
    EXPECT_TRUE(call("select", {{"db", db}, {"query", "SELECT count(*) AS n FROM sync_metadata"}}).ok());
}

// Issue 15: a select of a 100 MB blob peaked at 3.5 GB. A reply past the cap fails before it is built.
TEST_F(sql_service_test, a_reply_past_the_size_cap_fails_with_a_text_and_without_the_memory) {
    ASSERT_TRUE(load().ok());
    const json db = url;
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const std::string too_large = "Svaret fra spørringen er for stort (over 32 MB). Hent færre rader eller kolonner.";
    for (const char* query : {"SELECT zeroblob(100000000) AS b", "SELECT hex(zeroblob(20000000)) AS t",
                              "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 3000000) "
                              "SELECT x, x AS y, x AS z FROM c"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(call("select", {{"db", db}, {"query", query}}, 0, heavy_step).error_message(), too_large);
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 600 * 1024) << "peak grew by more than 600 MB (in KB)";

    auto fits = call("select", {{"db", db},
                                {"query",
                                 "SELECT length(hex(zeroblob(4000000))) AS n, "
                                 "hex(zeroblob(4000000)) AS t"}});
    ASSERT_TRUE(fits.ok()) << fits.error_message();
    EXPECT_EQ(fits.value()[0]["t"].get_ref<const std::string&>().size(), 8'000'000u);
}

// Issue 38: the cap counted stored bytes, but the seam writes each byte that is not UTF-8 as U+FFFD, three bytes,
// and a control character as six: a 12 MB select became a 36 MB reply. The cap counts the reply as written.
TEST_F(sql_service_test, the_reply_cap_counts_the_reply_as_it_is_written) {
    ASSERT_TRUE(load().ok());
    const std::size_t cap = sql_connection::max_reply_bytes;
    // `count` bytes of one kind as a text: 'a' replaced by a byte that is not UTF-8, or by a control character.
    auto text_of = [](std::size_t count, const char* byte) {
        return "SELECT replace(printf('%.*c', " + std::to_string(count) + ", 'a'), 'a', " + byte + ") AS t";
    };
    struct cap_case {
        std::string query;
        bool fits;
    } cases[] = {
        {text_of(12'000'000, "CAST(x'FF' AS TEXT)"), false},
        {text_of(cap / 3 - 40, "CAST(x'FF' AS TEXT)"), true},
        {text_of(cap / 6 + 1, "char(1)"), false},
        {text_of(cap / 6 - 20, "char(1)"), true},
        {text_of(cap / 2 - 40, "'é'"), true},  // two bytes each, written as they are
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto reply = call("select", {{"db", url}, {"query", c.query}});
        ASSERT_EQ(reply.ok(), c.fits) << (reply.ok() ? "ok" : reply.error_message());
        if (reply.ok())
            EXPECT_LE(encode_reply(std::numeric_limits<std::uint64_t>::max(), std::move(reply)).size(), cap);
    }
}

// Issue 38: printf('%.*c', 900000000, 'x') is one step that neither close nor the program's end could stop: it built
// a gigabyte for 27 s. No value may grow past what a reply can carry. Issue 50: printf() then answered null, after
// 6-9 s, as if that were the text; it fails like every other function, at once when its widths alone are too many.
TEST_F(sql_service_test, no_value_grows_past_what_a_reply_can_carry) {
    ASSERT_TRUE(load().ok());
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const std::string reply_too_large =
        "Svaret fra spørringen er for stort (over 32 MB). Hent færre rader eller kolonner.";
    for (const char* query :
         {"SELECT printf('%.*c', 900000000, 'x') AS t", "SELECT format('%900000000d', 1) AS t",
          "SELECT printf('%.20000000c%.20000000c', 'x', 'y') AS t", "SELECT printf('%.*d', 40000000, 7) AS t",
          "SELECT printf('%s%s', printf('%.*c', 20000000, 'a'), printf('%.*c', 20000000, 'b')) AS t"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(call("select", {{"db", url}, {"query", query}}).error_message(), reply_too_large);
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "peak grew by more than 200 MB (in KB)";
    EXPECT_EQ(call("execute", {{"db", url},
                               {"query",
                                "INSERT INTO sync_metadata VALUES (printf('%.*c', 900000000, "
                                "'x'), 1)"}})
                  .error_message(),
              "En verdi i setningen blir for stor (over 32 MB).");
    EXPECT_EQ(call("select", {{"db", url}, {"query", "SELECT zeroblob(40000000) AS b"}}).error_message(),
              "Svaret fra spørringen er for stort (over 32 MB). Hent færre rader eller kolonner.");
    EXPECT_EQ(
        call("execute", {{"db", url}, {"query", "INSERT INTO sync_metadata VALUES ('k', length(zeroblob(40000000)))"}})
            .error_message(),
        "En verdi i setningen blir for stor (over 32 MB).");
}

// Issue 38: every page of one program shared one connection per file. In serve mode a second tab opening sent
// ROLLBACK (and then its own BEGIN) between another tab's INSERT and COMMIT: that tab got ok for a row that was
// never stored. Each page has its own connection now.
TEST_F(sql_service_test, each_page_has_its_own_connection_so_an_ok_is_never_a_lie) {
    const std::string insert = "INSERT INTO ship_general_cache (ship_id, data, synced_at) VALUES ($1, 'x', 1)";
    auto execute = [&](std::uint64_t page, const std::string& query, json values = json::array()) {
        return call("execute", {{"db", url}, {"query", query}, {"values", std::move(values)}}, page);
    };
    ASSERT_TRUE(load(url, 1).ok());
    ASSERT_TRUE(execute(1, "PRAGMA journal_mode = WAL").ok());
    ASSERT_TRUE(execute(1, "BEGIN IMMEDIATE").ok());
    ASSERT_TRUE(execute(1, insert, {1}).ok());
    // The second page opens as the page does: a ROLLBACK of what an earlier life of it left open, then its reads.
    ASSERT_TRUE(load(url, 2).ok());
    EXPECT_EQ(execute(2, "ROLLBACK").error_message(), "cannot rollback - no transaction is active");
    EXPECT_EQ(call("select", {{"db", url}, {"query", "SELECT count(*) AS n FROM ship_general_cache"}}, 2).value(),
              (json::array({{{"n", 0}}})))
        << "nor does it see the other page's rows before their commit";
    ASSERT_TRUE(execute(1, "COMMIT").ok());
    raw_db check(file);
    EXPECT_EQ(check.dump("SELECT ship_id FROM ship_general_cache"), "1|\n");

    // A page that goes takes its connections with it, and a transaction it left open: nothing of it is stored.
    ASSERT_TRUE(execute(1, "BEGIN IMMEDIATE").ok());
    ASSERT_TRUE(execute(1, insert, {2}).ok());
    service->client_left(1);
    EXPECT_EQ(execute(1, "SELECT 1").error_message(), "Databasen sqlite:zelmo-intern.db er ikke lastet.");
    auto written = execute(2, insert, {3});
    EXPECT_TRUE(written.ok()) << written.error_message();
    EXPECT_EQ(check.dump("SELECT ship_id FROM ship_general_cache ORDER BY ship_id"), "1|\n3|\n");

    // Closing every database closes only the calling page's.
    ASSERT_TRUE(load(url, 3).ok());
    ASSERT_TRUE(call("close", json::object(), 2).ok());
    EXPECT_TRUE(call("select", {{"db", url}, {"query", "SELECT 1"}}, 3).ok());
}

// Issue 15: a close during a running query held the main thread until the query ended (for ever for an endless
// one, which also made the program deaf to SIGTERM).
TEST_F(sql_service_test, close_stops_a_running_query_and_never_waits_for_it) {
    const std::string endless =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";
    ASSERT_TRUE(load().ok());
    auto running = send("select", {{"db", url}, {"query", endless}});
    std::this_thread::sleep_for(300ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call("close", json::object()).value(), json(true));
    EXPECT_LT(std::chrono::steady_clock::now() - start, test::scaled(200ms));
    ASSERT_EQ(running.wait_for(test::scaled(5s)), std::future_status::ready);
    auto stopped = running.get();
    ASSERT_FALSE(stopped.ok()) << stopped.value();
    EXPECT_EQ(stopped.error_message(), "Spørringen ble avbrutt fordi databasen ble lukket.");

    // The file is closed and whole: it loads again, and the program's end stops a running query the same way.
    ASSERT_TRUE(load().ok());
    auto at_exit = send("select", {{"db", url}, {"query", endless}});
    std::this_thread::sleep_for(300ms);
    const auto end_start = std::chrono::steady_clock::now();
    service.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - end_start, test::scaled(2s));
    auto ended = at_exit.get();
    ASSERT_FALSE(ended.ok()) << ended.value();
    EXPECT_EQ(ended.error_message(), "Spørringen ble avbrutt fordi databasen ble lukket.");
}

// Issue 15: every load cost a thread, a descriptor and a file without limit, and a failed thread start dropped
// the caller's connection and left a slot that crashed a later close-all.
TEST_F(sql_service_test, open_databases_are_capped_and_a_failed_thread_start_is_an_error) {
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(load("sqlite:db" + std::to_string(i) + ".db").ok()) << i;
    EXPECT_EQ(load("sqlite:db5.db").error_message(),
              "For mange åpne databaser (høyst 4). Lukk en database før du laster en ny.");
    EXPECT_FALSE(fs::exists(folder / "db5.db"));
    ASSERT_TRUE(call("close", {{"db", "sqlite:db1.db"}}).ok());
    // The closed database's worker counts until it has ended, a moment later.
    EXPECT_TRUE(eventually([&] { return load("sqlite:db5.db").ok(); }));
    EXPECT_TRUE(load("sqlite:db6.db", 1).ok()) << "the cap is per page";
    ASSERT_TRUE(call("close", json::object()).ok());
    ASSERT_TRUE(call("close", json::object(), 1).ok());

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto without_threads = [this] {
        // As an ordinary user limited to one process (this one), no thread can start.
        const rlimit one{1, 1};
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::setrlimit(RLIMIT_NPROC, &one) != 0) std::_Exit(2);
        auto r = load();
        const bool refused = !r.ok() && r.error_message().starts_with("Kunne ikke starte en tråd for databasen: ");
        const bool closed = call("close", json::object()).ok();
        std::_Exit(refused && closed ? 0 : 1);
    };
    EXPECT_EXIT(without_threads(), ::testing::ExitedWithCode(0), "");
}

// Issue 50: printf(), format() and instr() are the program's own, so that a single call can neither run for hours
// nor answer a silent null; they answer what SQLite's own answer, as a plain SQLite connection shows.
TEST_F(sql_service_test, printf_format_and_instr_answer_as_sqlites_own) {
    ASSERT_TRUE(load().ok());
    raw_db plain(root / "plain.db");
    const char* queries[] = {
        "SELECT instr('hello world', 'o')",
        "SELECT instr('hello world', 'world')",
        "SELECT instr('hello', 'xyz')",
        "SELECT instr('hello', '')",
        "SELECT instr('', '')",
        "SELECT instr('', 'a')",
        "SELECT instr(NULL, 'a')",
        "SELECT instr('a', NULL)",
        "SELECT instr('æøå blåbær', 'bær')",
        "SELECT instr('ab', 'abc')",
        "SELECT instr(x'00010203', x'0203')",
        "SELECT instr(x'00010203', x'09')",
        "SELECT instr(x'616263', 'bc')",
        "SELECT instr('abc', x'63')",
        "SELECT instr(12345, 34)",
        "SELECT instr(1.5, '.')",
        "SELECT instr('blåbær', CAST(x'A5' AS TEXT))",
        "SELECT instr(CAST(x'A56162' AS TEXT), CAST(x'A5' AS TEXT))",
        "SELECT instr('aXbXc', 'X')",
        "SELECT replace('banana', 'an', 'AN')",
        "SELECT replace('aaaa', 'aa', 'b')",
        "SELECT replace('abc', '', 'x')",
        "SELECT typeof(replace(123, '', 'x'))",
        "SELECT replace(12321, 2, 'x')",
        "SELECT replace('abc', 'c', '')",
        "SELECT replace('abc', 'abcd', 'x')",
        "SELECT replace('æøå', 'ø', 'oe')",
        "SELECT replace(NULL, 'a', 'b')",
        "SELECT replace('a', NULL, 'b')",
        "SELECT replace('a', 'a', NULL)",
        "SELECT hex(replace(x'610062', x'00', 'z'))",
        "SELECT hex(replace('abc', x'0062', 'z'))",
        "SELECT typeof(replace(x'6162', 'a', 'c'))",
        "SELECT printf('%d|%5.2f|%-4s|%q|%Q|%w|%c|%%|%x|%o|%e|%g|%!.3s', 42, 3.14159, 'ab', 'it''s', NULL, 'a\"b', "
        "'xyz', 255, 8, 12345.678, 0.0001, 'æøåæøå')",
        "SELECT printf('%*d|%-*d|%.*s|%.*f', 6, 42, -6, 7, 2, 'abcdef', 3, 2.5)",
        "SELECT printf('%,d|%+d|% d|%05d|%#x|%lld|%llu', 1234567, 5, 5, 42, 255, 9007199254740993, -1)",
        "SELECT printf('%.3c|%5c|%-5c', 'ø', 'x', 'y')",
        "SELECT printf('%s and %s', 'one')",
        "SELECT printf('no conversions')",
        "SELECT printf('%')",
        "SELECT printf('%n%d%T%d', 1, 2)",
        "SELECT printf(NULL, 1)",
        "SELECT printf()",
        "SELECT format('%s=%d', 'n', 3)",
        "SELECT typeof(printf('%d', 1))",
        "SELECT printf('%.100000000s', 'short')",
        "SELECT length(printf('%.*c', 1000000, 'x'))",
    };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        auto own = call("select", {{"db", url}, {"query", std::string(query) + " AS v"}});
        ASSERT_TRUE(own.ok()) << own.error_message();
        const json& v = own.value()[0]["v"];
        const std::string text = v.is_null() ? "NULL" : v.is_string() ? v.get<std::string>() : v.dump();
        EXPECT_EQ(text + "|\n", plain.dump(query));
    }

    // SQLite's own instr() and replace() compare the pattern at every position: each of these calls ran for hours.
    const auto start = std::chrono::steady_clock::now();
    auto quadratic = call("select", {{"db", url},
                                     {"query",
                                      "SELECT instr(printf('%.*c', 30000000, 'a'), printf('%.*c', 1000000, 'a') || "
                                      "'b') AS at, length(replace(printf('%.*c', 30000000, 'a'), printf('%.*c', "
                                      "1000000, 'a') || 'b', '')) AS n"}});
    ASSERT_TRUE(quadratic.ok()) << quadratic.error_message();
    EXPECT_EQ(quadratic.value(), (json::array({{{"at", 0}, {"n", 30000000}}})));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_EQ(call("select", {{"db", url}, {"query", "SELECT replace(printf('%.*c', 20000000, 'a'), 'a', 'bb') AS t"}})
                  .error_message(),
              "Svaret fra spørringen er for stort (over 32 MB). Hent færre rader eller kolonner.");
}

// Issue 50: retire() set the stop flag without waking the worker, so one that had already run the close job and gone
// back to waiting slept for ever: 8 % of closes left a thread. Pages that come and go leave none.
TEST_F(sql_service_test, pages_that_load_four_databases_and_go_leave_no_thread_behind) {
    const std::size_t baseline = thread_count();
    const std::string still_closing =
        "For mange databaser er åpne eller holder ennå på å lukkes (høyst 32). Prøv igjen om litt.";
    for (std::uint64_t page = 1; page <= 1000; ++page) {
        std::vector<std::string> urls;
        for (int i = 1; i <= 4; ++i) urls.push_back("sqlite:db" + std::to_string(i) + ".db");
        std::vector<std::future<result<json>>> loads;
        for (const auto& db : urls) loads.push_back(send("load", {{"db", db}}, page));
        for (std::size_t i = 0; i < loads.size(); ++i) {
            ASSERT_EQ(loads[i].wait_for(20s), std::future_status::ready) << "page " << page;
            auto loaded = loads[i].get();
            // Workers of pages that went a moment ago count against the program's cap until they have ended.
            if (!loaded.ok() && loaded.error_message() == still_closing)
                ASSERT_TRUE(eventually([&] { return load(urls[i], page).ok(); })) << "page " << page;
            else
                ASSERT_TRUE(loaded.ok()) << "page " << page << ": " << loaded.error_message();
        }
        ASSERT_TRUE(call("select", {{"db", urls[0]}, {"query", "SELECT 1 AS one"}}, page).ok());
        // A serve-mode tab that closes or reloads, or a page that closes its databases itself.
        if (page % 2)
            service->client_left(page);
        else
            ASSERT_TRUE(call("close", json::object(), page).ok());
    }
    EXPECT_TRUE(eventually([&] { return thread_count() <= baseline; }))
        << thread_count() << " threads, " << baseline << " before the pages came";
}

// Issue 50: a closed database's worker still in a step that close cannot cut short did not count against the cap:
// load, long step, close, again gave one page 12 live workers. A worker counts until it has ended.
TEST_F(sql_service_test, a_page_holds_no_more_workers_than_its_cap_open_or_closing) {
    const std::string db1 = "sqlite:db1.db";
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(load("sqlite:db" + std::to_string(i) + ".db").ok()) << i;
    ASSERT_TRUE(call("execute", {{"db", db1}, {"query", "CREATE TABLE t (x)"}}).ok());
    ASSERT_TRUE(call("execute", {{"db", db1}, {"query", "PRAGMA busy_timeout = 600000"}}).ok());
    // Another program reads db1, so the page's write waits for it at its commit, holding the write lock meanwhile:
    // a step that no interrupt ends while the wait lasts.
    raw_db reader(folder / "db1.db");
    reader.exec("BEGIN");
    ASSERT_EQ(reader.dump("SELECT count(*) FROM t"), "0|\n");
    auto waiting = send("execute", {{"db", db1}, {"query", "INSERT INTO t VALUES (1)"}});
    raw_db probe(folder / "db1.db");
    ASSERT_TRUE(eventually([&] {
        const bool writer_busy = sqlite3_exec(probe.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
        if (!writer_busy) sqlite3_exec(probe.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return writer_busy;
    })) << "the page's write never began";

    ASSERT_TRUE(call("close", {{"db", db1}}).ok());
    EXPECT_EQ(load("sqlite:db5.db").error_message(),
              "For mange databaser er åpne eller holder ennå på å lukkes (høyst 4). Prøv igjen om litt.");
    EXPECT_TRUE(load("sqlite:db5.db", 1).ok()) << "other pages are not held up";

    reader.exec("ROLLBACK");
    EXPECT_EQ(waiting.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(eventually([&] { return load("sqlite:db5.db").ok(); })) << "the slot is free once the worker ended";
}

// Issue 50: PRAGMA hard_heap_limit = 1000000 from one page made every other page's statements fail with "out of
// memory" until the program ended. Pragmas that set state of the whole process are refused; the page's own ones
// (the ship cache's WAL and busy timeout) still work.
TEST_F(sql_service_test, pragmas_that_set_the_whole_process_are_refused) {
    struct restore_process_state {
        ~restore_process_state() {
            sqlite3_hard_heap_limit64(0);
            sqlite3_soft_heap_limit64(0);
            sqlite3_temp_directory = nullptr;
        }
    } restore;
    ASSERT_TRUE(load(url, 1).ok());
    ASSERT_TRUE(load(url, 2).ok());
    struct pragma_case {
        std::string query;
        std::string name;
    } cases[] = {
        {"PRAGMA hard_heap_limit = 1000000", "hard_heap_limit"},
        {"PRAGMA soft_heap_limit = 1000000", "soft_heap_limit"},
        {"pragma Hard_Heap_Limit", "hard_heap_limit"},
        {"PRAGMA main.soft_heap_limit = 1", "soft_heap_limit"},
        {"PRAGMA temp_store_directory = '/nonexistent'", "temp_store_directory"},
        {"PRAGMA data_store_directory = '/nonexistent'", "data_store_directory"},
        {"SELECT * FROM pragma_hard_heap_limit", "hard_heap_limit"},
        {"SELECT * FROM pragma_soft_heap_limit", "soft_heap_limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        for (const char* operation : {"execute", "select"})
            EXPECT_EQ(call(operation, {{"db", url}, {"query", c.query}}, 1).error_message(),
                      "PRAGMA " + c.name + " gjelder hele programmet og er ikke tillatt.");
    }
    EXPECT_EQ(sqlite3_hard_heap_limit64(-1), 0);
    EXPECT_EQ(sqlite3_soft_heap_limit64(-1), 0);
    EXPECT_EQ(sqlite3_temp_directory, nullptr);

    auto big = call("select", {{"db", url}, {"query", "SELECT length(zeroblob(20000000)) AS n"}}, 2);
    ASSERT_TRUE(big.ok()) << big.error_message();
    EXPECT_EQ(big.value(), (json::array({{{"n", 20000000}}})));
    ASSERT_TRUE(load(url, 3).ok());
    EXPECT_EQ(call("select", {{"db", url}, {"query", "PRAGMA journal_mode = WAL"}}, 3).value(),
              (json::array({{{"journal_mode", "wal"}}})));
    EXPECT_TRUE(call("execute", {{"db", url}, {"query", "PRAGMA busy_timeout = 15000"}}, 3).ok());
    EXPECT_EQ(
        call("select", {{"db", url}, {"query", "SELECT * FROM pragma_table_info('sync_metadata')"}}, 3).value().size(),
        2u);
}

}  // namespace
}  // namespace zelmo::shell::sql
