#include "shell/sql/sql_service.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include <sqlite3.h>

#include "base/command_args.h"
#include "shell/private_folder.h"

namespace zelmo::shell::sql {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view url_scheme = "sqlite:";

std::string not_loaded(const std::string& url) { return "Databasen " + url + " er ikke lastet."; }

// The file name of "sqlite:NAME" when NAME is a plain database file name: letters, digits, "-", "_" and ".",
// ending in ".db". Nothing the library reads specially (":memory:", "file:" names) or that names another file
// kind ("x.db-wal") passes.
std::optional<std::string> plain_file_name(const std::string& url) {
    static constexpr std::string_view extension = ".db";
    static constexpr std::size_t max_name_length = 128;
    if (!url.starts_with(url_scheme)) return std::nullopt;
    std::string name = url.substr(url_scheme.size());
    if (name.size() <= extension.size() || name.size() > max_name_length || !name.ends_with(extension))
        return std::nullopt;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.')) return std::nullopt;
    return name;
}

std::string too_many_open(std::size_t limit) {
    return "For mange åpne databaser (høyst " + std::to_string(limit) + "). Lukk en database før du laster en ny.";
}

struct statement_args {
    std::string db;
    std::string query;
    json values;
    // The statement belongs to a transaction the page opened: it runs only while that transaction is still open.
    bool in_transaction = false;
};

const std::string transaction_ended =
    "Transaksjonen er allerede avsluttet, så setningen ble ikke kjørt. Ingenting av den er lagret.";

result<statement_args> read_statement_args(const invoke_request& request) {
    command_args a(request.args, request.name);
    statement_args out;
    out.db = a.text("db");
    out.query = a.text("query");
    if (a.failed()) return fail(a.failure());
    out.values = json::array();
    if (auto it = request.args.find("values"); it != request.args.end() && !it->is_null()) {
        if (!it->is_array()) return fail(invalid_argument_text(request.name, "values", "ventet en liste med verdier"));
        out.values = *it;
    }
    if (auto it = request.args.find("inTransaction"); it != request.args.end() && !it->is_null()) {
        if (!it->is_boolean())
            return fail(invalid_argument_text(request.name, "inTransaction", "ventet true eller false"));
        out.in_transaction = it->get<bool>();
    }
    return out;
}

}  // namespace

result<fs::path> user_data_folder(std::string_view identifier) {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home == '/') return fs::path(data_home) / identifier;
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return fs::path(home) / ".local" / "share" / identifier;
    return fail("Fant ingen datamappe for brukeren (verken XDG_DATA_HOME eller HOME er satt).");
}

sql_service::sql_service(result<fs::path> folder, migration_lists migrations)
    : folder_(std::move(folder)), pending_(std::move(migrations)) {}

sql_service::~sql_service() = default;  // each connection's destructor stops its statement and waits for its worker

void sql_service::reap_retired() {
    std::erase_if(retired_, [](const std::shared_ptr<sql_connection>& c) { return c->finished(); });
}

std::shared_ptr<sql_connection> sql_service::find(const connection_key& key) {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(key);
    return it == connections_.end() ? nullptr : it->second;
}

void sql_service::retire(std::vector<std::shared_ptr<sql_connection>> closing) {
    // The main thread never waits for a statement: the running one is stopped, the queued ones answer that the
    // database is not loaded, and each worker closes its database and ends on its own.
    for (auto& c : closing) {
        c->retire();
        retired_.push_back(std::move(c));
    }
}

void sql_service::load(invoke_request& request) {
    command_args a(request.args, request.name);
    std::string url = a.text("db");
    if (a.failed()) return request.reply(fail(a.failure()));
    auto name = plain_file_name(url);
    if (!name)
        return request.reply(fail("Ugyldig database «" + url +
                                  "»: oppgi «sqlite:» og et filnavn av bokstaver, sifre, «-», «_» og «.» som slutter "
                                  "på «.db»."));
    if (!folder_) return request.reply(fail(folder_.error_message()));
    const fs::path folder = *folder_;

    std::shared_ptr<sql_connection> connection;
    {
        std::lock_guard lock(mutex_);
        reap_retired();
        const connection_key key{request.client, url};
        if (auto it = connections_.find(key); it != connections_.end()) {
            connection = it->second;
        } else {
            const auto own = std::ranges::count_if(
                connections_, [&](const auto& entry) { return entry.first.first == request.client; });
            if (static_cast<std::size_t>(own) >= max_open_databases)
                return request.reply(fail(too_many_open(max_open_databases)));
            if (connections_.size() >= max_open_connections)
                return request.reply(fail(too_many_open(max_open_connections)));
            auto started = sql_connection::start();
            if (!started) return request.reply(fail(started.error_message()));
            connection = *started;
            connections_.emplace(key, connection);
        }
    }
    connection->post([this, url, folder, file = folder / *name, reply = std::move(request.reply)](sql_connection& c) {
        if (c.closing()) return reply(fail(not_loaded(url)));
        if (!c.is_open()) {
            // The user's alone: the folder with the web view's storage beside the database, and the database,
            // whose journal files SQLite makes with the database's own mode.
            if (auto made = make_private_folder(folder); !made) return reply(fail(made.error_message()));
            if (auto opened = c.open(file); !opened) return reply(fail(opened.error_message()));
            std::error_code ec;
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
        }
        // The list stays registered until it has been applied, so a failed load fails again the same way. Two
        // pages loading at once migrate one after the other: the second finds the list applied.
        std::lock_guard migrating(migrating_);
        std::optional<migration_list> migrations;
        {
            std::lock_guard lock(mutex_);
            if (auto it = pending_.find(url); it != pending_.end()) migrations = it->second;
        }
        if (migrations) {
            if (auto applied = apply_migrations(c.handle(), *migrations); !applied) {
                c.close();
                return reply(fail(applied.error_message()));
            }
            std::lock_guard lock(mutex_);
            pending_.erase(url);
        }
        reply(json(url));
    });
}

void sql_service::execute(invoke_request& request) { run_statement(request, &sql_connection::execute); }

void sql_service::select(invoke_request& request) { run_statement(request, &sql_connection::select); }

void sql_service::run_statement(invoke_request& request, statement_fn statement) {
    auto args = read_statement_args(request);
    if (!args) return request.reply(fail(args.error_message()));
    auto connection = find({request.client, args->db});
    if (!connection) return request.reply(fail(not_loaded(args->db)));
    connection->post([args = std::move(*args), reply = std::move(request.reply), statement](sql_connection& c) {
        if (c.closing() || !c.is_open()) return reply(fail(not_loaded(args.db)));
        // A page may send a transaction's statements without waiting for each reply. Should one fail in a way
        // that made SQLite end the transaction (a full disk, an I/O error), the ones queued behind it must not run
        // on their own outside it.
        if (args.in_transaction && sqlite3_get_autocommit(c.handle())) return reply(fail(transaction_ended));
        reply((c.*statement)(args.query, args.values));
    });
}

void sql_service::close(invoke_request& request) {
    std::optional<std::string> url;
    if (auto it = request.args.find("db"); request.args.is_object() && it != request.args.end() && !it->is_null()) {
        if (!it->is_string())
            return request.reply(fail(invalid_argument_text(request.name, "db", "ventet en tekst eller null")));
        url = it->get<std::string>();
    }
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<sql_connection>> closing;
    if (url) {
        auto it = connections_.find({request.client, *url});
        if (it == connections_.end()) return request.reply(fail(not_loaded(*url)));
        closing.push_back(std::move(it->second));
        connections_.erase(it);
    } else {
        closing = take_client(request.client);
    }
    retire(std::move(closing));
    request.reply(json(true));
}

std::vector<std::shared_ptr<sql_connection>> sql_service::take_client(std::uint64_t client) {
    std::vector<std::shared_ptr<sql_connection>> taken;
    std::erase_if(connections_, [&](auto& entry) {
        if (entry.first.first != client) return false;
        taken.push_back(std::move(entry.second));
        return true;
    });
    return taken;
}

void sql_service::client_left(std::uint64_t client) {
    std::lock_guard lock(mutex_);
    retire(take_client(client));
}

}  // namespace zelmo::shell::sql

namespace zelmo::shell {

void register_sql_service(plugin_registry& registry, sql::sql_service& service) {
    registry.add("plugin:sql|load", [&service](invoke_request& r) { service.load(r); });
    registry.add("plugin:sql|execute", [&service](invoke_request& r) { service.execute(r); });
    registry.add("plugin:sql|select", [&service](invoke_request& r) { service.select(r); });
    registry.add("plugin:sql|close", [&service](invoke_request& r) { service.close(r); });
    registry.on_client_left([&service](std::uint64_t client) { service.client_left(client); });
}

}  // namespace zelmo::shell
