#pragma once
// One open database of the page, with its own worker thread: every statement on it runs there, one at a time, in
// the order the page sent them. The connection refuses what the page must not do with SQL: ATTACH and DETACH (and
// VACUUM, which attaches), loading extensions, SQL functions outside a list of plain ones, pragmas that set state of
// the whole process, writes to the schema table, and more than one statement per call; values are always bound.
// Replies are capped in size.
//
// World: post(), retire(), closing() and finished() from any thread; the sqlite3 handle is used only on the
// worker thread, but for retire()'s interrupt, which handle_mutex_ keeps off a handle being closed. retire() never
// waits: the running statement stops at once, jobs not yet started see closing(), and the worker closes the
// database and ends. Destruction retires the connection too and then waits for the
// worker, so it belongs where waiting is allowed (the service's end, or a connection already finished()).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "base/result.h"
#include "shell/sql/bounded_functions.h"

struct sqlite3;

namespace zelmo::shell::sql {

class sql_connection {
public:
    static constexpr std::size_t max_result_rows = 1'000'000;  // a select past this fails rather than exhaust memory
    // A select whose reply would be longer than this as the seam writes it fails before it is built. No text or
    // blob may be longer either (SQLITE_LIMIT_LENGTH): one that could never be sent is never made, so a single
    // step (printf('%.*c', 900000000, 'x')) ends at once instead of building a gigabyte.
    static constexpr std::size_t max_reply_bytes = 32 * 1024 * 1024;
    // How long a statement (or the migration at load) waits for another process's write lock; the page may set
    // its own with "PRAGMA busy_timeout".
    static constexpr int default_busy_timeout_ms = 5000;
    // How often (in virtual machine steps) a running statement looks whether its database is being closed.
    static constexpr int closing_check_steps = 1000;

    // Starts the worker thread; fails with a readable text when the system cannot start one.
    static result<std::shared_ptr<sql_connection>> start();
    ~sql_connection();
    sql_connection(const sql_connection&) = delete;
    sql_connection& operator=(const sql_connection&) = delete;

    // Runs `job` on the worker thread.
    void post(std::function<void(sql_connection&)> job);
    void retire();
    bool closing() const { return queue_->closing.load(); }
    bool finished() const { return queue_->finished.load(); }

    // Worker thread only.
    bool is_open() const { return db_ != nullptr; }
    status open(const std::filesystem::path& file);
    void close();
    sqlite3* handle() { return db_; }
    // {rowsAffected, lastInsertId}; statements that return rows (PRAGMA) are run to their end.
    result<nlohmann::ordered_json> execute(const std::string& query, const nlohmann::ordered_json& values);
    // The rows as objects keyed by column name.
    result<nlohmann::ordered_json> select(const std::string& query, const nlohmann::ordered_json& values);

    // Set by the authorizer when it refuses an action; worker thread only.
    std::string refusal;
    bool running_vacuum = false;  // the statement being prepared is a VACUUM; worker thread only

private:
    struct queue_state {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;  // guarded by mutex
        bool stopping = false;                   // guarded by mutex
        bool ended = false;                      // the worker takes no more jobs; guarded by mutex
        std::atomic<bool> closing{false};
        std::atomic<bool> finished{false};
    };

    sql_connection();
    result<nlohmann::ordered_json> run(const std::string& query, const nlohmann::ordered_json& values, bool keep_rows);

    std::shared_ptr<queue_state> queue_;
    std::thread worker_;
    std::mutex handle_mutex_;  // held while db_ is set or reset, and while retire() interrupts it
    sqlite3* db_ = nullptr;    // written on the worker thread with handle_mutex_ held
    bounded_functions functions_{static_cast<int>(max_reply_bytes)};  // installed on db_; worker thread only
};

}  // namespace zelmo::shell::sql
