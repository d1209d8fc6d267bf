#pragma once
// One open database of the page, with its own worker thread: every statement on it runs there, one at a time, in
// the order the page sent them. The connection refuses what the page must not do with SQL: ATTACH and DETACH (and
// VACUUM INTO, which attaches), loading extensions, and more than one statement per call; values are always bound.
//
// World: post() from any thread; the sqlite3 handle is touched only on the worker thread. Destruction runs the jobs
// already queued (so every call is answered) and then ends the thread.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/result.h"

struct sqlite3;

namespace zelmo::shell::sql {

class sql_connection {
public:
    static constexpr std::size_t max_result_rows = 1'000'000;  // a select past this fails rather than exhaust memory
    // How long a statement (or the migration at load) waits for another process's write lock; the page may set
    // its own with "PRAGMA busy_timeout".
    static constexpr int default_busy_timeout_ms = 5000;

    sql_connection();
    ~sql_connection();
    sql_connection(const sql_connection&) = delete;
    sql_connection& operator=(const sql_connection&) = delete;

    // Runs `job` on the worker thread.
    void post(std::function<void(sql_connection&)> job);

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

private:
    struct queue_state {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;  // guarded by mutex
        bool stopping = false;                    // guarded by mutex
    };

    result<nlohmann::ordered_json> run(const std::string& query, const nlohmann::ordered_json& values, bool keep_rows);

    std::shared_ptr<queue_state> queue_;
    std::thread worker_;
    sqlite3* db_ = nullptr;
};

}  // namespace zelmo::shell::sql
