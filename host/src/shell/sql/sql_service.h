#pragma once
// The shell's SQL service as the page reaches it: "plugin:sql|load", "|execute", "|select" and "|close".
//
//   load    {db: "sqlite:NAME"}            -> "sqlite:NAME"  (opens or creates NAME in the data folder, applies
//                                                            the migrations registered for that exact URL text)
//   execute {db, query, values?, inTransaction?} -> {rowsAffected, lastInsertId}
//   select  {db, query, values?, inTransaction?} -> [{column: value, …}, …]
//           inTransaction true: fails without running unless a transaction is open on the connection
//   close   {db?}                          -> true           (without db: every database the page opened)
//
// NAME must be a plain file name of letters, digits, "-", "_" and "." ending in ".db". Each page (each client of
// the seam: the window, or one tab of serve mode) has connections of its own, so one page's transaction never
// takes in another page's statements, and a page that goes takes its connections, and any transaction it left
// open, with it. Each connection has one worker thread; the reply comes from it. At most max_open_databases
// workers live per page and max_open_connections in all, counting those of closed databases whose worker is still
// ending (a step that does not look at the interrupt, or a wait for another process's lock). Nothing is opened or
// created before the page's first load. Close stops a running statement and never waits for it.
//
// World: the handlers run on the main thread and only queue work (they never wait for a worker); the maps of
// open and closing databases are guarded by mutex_.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "shell/plugin_registry.h"
#include "shell/sql/migration.h"
#include "shell/sql/sql_connection.h"

namespace zelmo::shell::sql {

class sql_service {
public:
    static constexpr std::size_t max_open_databases = 4;     // per page
    static constexpr std::size_t max_open_connections = 32;  // of all pages together

    // `folder`: where database files live (created at the first load), or the reason why there is none.
    sql_service(result<std::filesystem::path> folder, migration_lists migrations);
    ~sql_service();

    void load(invoke_request& request);
    void execute(invoke_request& request);
    void select(invoke_request& request);
    void close(invoke_request& request);
    // The client's page has gone: its connections close (a transaction left open is rolled back).
    void client_left(std::uint64_t client);

private:
    using statement_fn = result<nlohmann::ordered_json> (sql_connection::*)(const std::string&,
                                                                            const nlohmann::ordered_json&);
    // One statement on the database's own worker thread.
    void run_statement(invoke_request& request, statement_fn statement);
    using connection_key = std::pair<std::uint64_t, std::string>;  // client, URL
    std::shared_ptr<sql_connection> find(const connection_key& key);
    // Drops closed connections whose worker has ended (their destruction does not wait). mutex_ held.
    void reap_retired();
    // Takes the client's connections out of the map. mutex_ held.
    std::vector<std::shared_ptr<sql_connection>> take_client(std::uint64_t client);
    // Stops the connections and keeps them until their workers have ended. mutex_ held.
    void retire(std::uint64_t client, std::vector<std::shared_ptr<sql_connection>> closing);

    const result<std::filesystem::path> folder_;
    std::mutex mutex_;
    std::mutex migrating_;                                                   // held by the worker that migrates
    migration_lists pending_;                                                // guarded by mutex_
    std::map<connection_key, std::shared_ptr<sql_connection>> connections_;  // guarded by mutex_
    struct retired_connection {
        std::uint64_t client;
        std::shared_ptr<sql_connection> connection;
    };
    std::vector<retired_connection> retired_;  // closed, worker ending; guarded by mutex_
};

// The per-user data folder of the application: $XDG_DATA_HOME (or ~/.local/share), then the identifier.
result<std::filesystem::path> user_data_folder(std::string_view identifier);

}  // namespace zelmo::shell::sql

namespace zelmo::shell {
void register_sql_service(plugin_registry& registry, sql::sql_service& service);
}  // namespace zelmo::shell
