#include "shell/sql/sql_connection.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <span>
#include <system_error>

#include "base/utf8_text.h"
#include "shell/seam_wire.h"

namespace zelmo::shell::sql {

using json = nlohmann::ordered_json;

namespace {

constexpr const char* attach_refused = "ATTACH og DETACH er ikke tillatt.";
constexpr const char* vacuum_refused = "VACUUM er ikke tillatt.";
constexpr const char* extension_refused = "Utvidelser kan ikke lastes.";
constexpr const char* one_statement_only = "Bare én SQL-setning er tillatt per kall.";
constexpr const char* interrupted_by_close = "Spørringen ble avbrutt fordi databasen ble lukket.";

std::string function_refused(const char* name) { return "SQL-funksjonen " + std::string(name) + "() er ikke tillatt."; }
std::string value_too_large() {
    return "En verdi i setningen blir for stor (over " +
           std::to_string(sql_connection::max_reply_bytes / (1024 * 1024)) + " MB).";
}
std::string reply_too_large() {
    return "Svaret fra spørringen er for stort (over " +
           std::to_string(sql_connection::max_reply_bytes / (1024 * 1024)) + " MB). Hent færre rader eller kolonner.";
}

// The functions a statement may call: SQLite's core, aggregate, window, date and time, JSON and math functions.
// Everything else (fts3_tokenizer, which hands out and takes raw pointers; load_extension; the full-text and
// R-tree helpers) is refused.
constexpr std::string_view allowed_functions[] = {
    "abs",
    "changes",
    "char",
    "coalesce",
    "format",
    "glob",
    "hex",
    "ifnull",
    "iif",
    "instr",
    "last_insert_rowid",
    "length",
    "like",
    "likelihood",
    "likely",
    "lower",
    "ltrim",
    "max",
    "min",
    "nullif",
    "printf",
    "quote",
    "random",
    "randomblob",
    "replace",
    "round",
    "rtrim",
    "sign",
    "soundex",
    "sqlite_version",
    "substr",
    "substring",
    "total_changes",
    "trim",
    "typeof",
    "unicode",
    "unlikely",
    "upper",
    "zeroblob",
    "avg",
    "count",
    "group_concat",
    "sum",
    "total",
    "row_number",
    "rank",
    "dense_rank",
    "percent_rank",
    "cume_dist",
    "ntile",
    "lag",
    "lead",
    "first_value",
    "last_value",
    "nth_value",
    "date",
    "time",
    "datetime",
    "julianday",
    "unixepoch",
    "strftime",
    "current_date",
    "current_time",
    "current_timestamp",
    "json",
    "json_array",
    "json_array_length",
    "json_extract",
    "json_insert",
    "json_object",
    "json_patch",
    "json_quote",
    "json_remove",
    "json_replace",
    "json_set",
    "json_type",
    "json_valid",
    "json_group_array",
    "json_group_object",
    "->",
    "->>",
    "acos",
    "acosh",
    "asin",
    "asinh",
    "atan",
    "atan2",
    "atanh",
    "ceil",
    "ceiling",
    "cos",
    "cosh",
    "degrees",
    "exp",
    "floor",
    "ln",
    "log",
    "log10",
    "log2",
    "mod",
    "pi",
    "pow",
    "power",
    "radians",
    "sin",
    "sinh",
    "sqrt",
    "tan",
    "tanh",
    "trunc",
    // What ALTER TABLE runs on the schema itself; SQLite lets no statement of the page call these.
    "sqlite_rename_column",
    "sqlite_rename_table",
    "sqlite_rename_test",
    "sqlite_drop_column",
    "sqlite_rename_quotefix",
};

// The pragmas that set state of the whole process rather than of the connection: one page's heap limit or temporary
// folder would hold for every other page's databases until the program ends. Every other pragma acts on the page's
// own connection or database.
constexpr std::string_view process_wide_pragmas[] = {
    "soft_heap_limit", "hard_heap_limit", "temp_store_directory", "data_store_directory", "lock_proxy_file",
};

std::string pragma_refused(const char* name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return "PRAGMA " + lower + " gjelder hele programmet og er ikke tillatt.";
}

bool named_in(std::span<const std::string_view> names, const char* name) {
    if (!name) return false;
    for (auto listed : names)
        if (listed.size() == std::strlen(name) && strncasecmp(listed.data(), name, listed.size()) == 0) return true;
    return false;
}

bool function_allowed(const char* name) { return named_in(allowed_functions, name); }

int authorize(void* self, int action, const char* detail, const char* detail2, const char*, const char*) {
    auto& connection = *static_cast<sql_connection*>(self);
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH) {
        // A plain VACUUM rebuilds the file through an attached temporary database (an empty file name).
        const bool plain_vacuum = connection.running_vacuum && action == SQLITE_ATTACH && detail && !*detail;
        connection.refusal = plain_vacuum ? vacuum_refused : attach_refused;
        return SQLITE_DENY;
    }
    if (action == SQLITE_PRAGMA && named_in(process_wide_pragmas, detail)) {
        connection.refusal = pragma_refused(detail);
        return SQLITE_DENY;
    }
    if (action == SQLITE_FUNCTION && !function_allowed(detail2)) {
        connection.refusal = detail2 && strcasecmp(detail2, "load_extension") == 0 ? std::string(extension_refused)
                                                                                   : function_refused(detail2);
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

// The first keyword of a statement, past blanks and comments.
bool starts_with_keyword(std::string_view sql, std::string_view keyword) {
    for (std::size_t i = 0; i < sql.size();) {
        if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            i = sql.find('\n', i);
        } else if (sql.substr(i, 2) == "/*") {
            auto end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? end : end + 2;
        } else {
            return sql.size() - i >= keyword.size() &&
                   strncasecmp(sql.data() + i, keyword.data(), keyword.size()) == 0 &&
                   (sql.size() - i == keyword.size() ||
                    !std::isalnum(static_cast<unsigned char>(sql[i + keyword.size()])));
        }
    }
    return false;
}

// What the seam's encoder writes around the rows: {"id":<at most 20 digits>,"ok":true,"value":[…]}.
constexpr std::size_t reply_envelope_bytes = 48;
// The most a real number takes as JSON text ("-1.2345678901234567e-308").
constexpr std::size_t max_real_bytes = 24;

std::size_t decimal_digits(std::uint64_t n) {
    std::size_t digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

// The length of a text as the seam's encoder writes it, quotes included: escapes counted, and bytes that are not
// UTF-8 as the U+FFFD (three bytes) that replaces them. A text that is not UTF-8 is measured by the encoder itself.
std::size_t encoded_text_length(std::string_view text) {
    std::size_t length = 2;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            const std::size_t start = i;
            if (!next_code_point(text, i)) return seam_text(json(std::string(text))).size();
            length += i - start;
            continue;
        }
        const bool short_escape =
            b == '"' || b == '\\' || b == '\b' || b == '\f' || b == '\n' || b == '\r' || b == '\t';
        length += short_escape ? 2 : b < 0x20 ? 6 : 1;  // \" or \n; \u0001
        ++i;
    }
    return length;
}

// The length of a column's value as the seam's encoder writes it (at most that, for a real number).
std::size_t encoded_length(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_column_int64(stmt, column);
        const auto magnitude = n < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        return decimal_digits(magnitude) + (n < 0 ? 1 : 0);
    }
    case SQLITE_FLOAT: return max_real_bytes;
    case SQLITE_TEXT: {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return encoded_text_length({text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))});
    }
    case SQLITE_BLOB: {  // a list of byte values: [0,255,…]
        auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
        std::size_t length = size == 0 ? 2 : 1 + size;  // the brackets and the commas between the values
        for (std::size_t i = 0; i < size; ++i) length += decimal_digits(bytes[i]);
        return length;
    }
    default: return 4;  // null
    }
}

using statement_ptr = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Parameters are written $1, $2, … (or ?, ?N) and take the values in order.
status bind_values(sqlite3_stmt* stmt, const json& values) {
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        std::size_t value_index = static_cast<std::size_t>(i - 1);
        if (name && name[0] == '$') {
            std::string digits(name + 1);
            if (digits.empty() || digits.size() > 6 ||
                !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }) ||
                std::stoul(digits) == 0)
                return fail(std::string("Parameteren ") + name + " støttes ikke; bruk $1, $2, …");
            value_index = std::stoul(digits) - 1;
        } else if (name && name[0] != '?') {
            return fail(std::string("Parameteren ") + name + " støttes ikke; bruk $1, $2, …");
        }
        if (value_index >= values.size())
            return fail("SQL-setningen trenger verdi nr. " + std::to_string(value_index + 1) + ", men fikk " +
                        std::to_string(values.size()) + ".");
        const json& v = values[value_index];
        int rc = SQLITE_OK;
        switch (v.type()) {
        case json::value_t::null: rc = sqlite3_bind_null(stmt, i); break;
        case json::value_t::boolean: rc = sqlite3_bind_int(stmt, i, v.get<bool>() ? 1 : 0); break;
        case json::value_t::number_integer: rc = sqlite3_bind_int64(stmt, i, v.get<std::int64_t>()); break;
        case json::value_t::number_unsigned: {
            auto n = v.get<std::uint64_t>();
            rc = n <= static_cast<std::uint64_t>(INT64_MAX) ? sqlite3_bind_int64(stmt, i, static_cast<std::int64_t>(n))
                                                            : sqlite3_bind_double(stmt, i, static_cast<double>(n));
            break;
        }
        case json::value_t::number_float: rc = sqlite3_bind_double(stmt, i, v.get<double>()); break;
        case json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            rc = sqlite3_bind_text64(stmt, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default: {  // lists and objects are stored as their JSON text
            std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
            rc = sqlite3_bind_text64(stmt, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
        if (rc != SQLITE_OK) return fail(sqlite3_errstr(rc));
    }
    return ok_v;
}

json column_value(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(stmt, column);
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
        return json(std::vector<unsigned>(bytes, bytes + sqlite3_column_bytes(stmt, column)));
    }
    default: return nullptr;
    }
}

}  // namespace

sql_connection::sql_connection() : queue_(std::make_shared<queue_state>()) {}

result<std::shared_ptr<sql_connection>> sql_connection::start() {
    std::shared_ptr<sql_connection> connection(new sql_connection());
    try {
        connection->worker_ = std::thread([queue = connection->queue_] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(queue->mutex);
                    queue->wake.wait(lock, [&] { return queue->stopping || !queue->jobs.empty(); });
                    if (queue->jobs.empty()) {  // stopping, and every queued call answered
                        queue->ended = true;
                        break;
                    }
                    job = std::move(queue->jobs.front());
                    queue->jobs.pop_front();
                }
                job();
            }
            queue->finished = true;
        });
    } catch (const std::system_error& e) {
        return fail(std::string("Kunne ikke starte en tråd for databasen: ") + e.what());
    }
    return connection;
}

void sql_connection::retire() {
    queue_->closing = true;  // the progress handler stops a running statement within a few steps
    {
        // And at once where it checks no progress: a sort, a long function call.
        std::lock_guard lock(handle_mutex_);
        if (db_) sqlite3_interrupt(db_);
    }
    post([](sql_connection& self) { self.close(); });
    // The worker may already have run the close job and gone back to waiting: stopping is a reason to wake.
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    queue_->wake.notify_all();
}

sql_connection::~sql_connection() {
    if (!worker_.joinable()) return;
    retire();
    worker_.join();
}

void sql_connection::post(std::function<void(sql_connection&)> job) {
    {
        std::lock_guard lock(queue_->mutex);
        if (!queue_->ended) {
            queue_->jobs.push_back([this, job = std::move(job)] { job(*this); });
            queue_->wake.notify_one();
            return;
        }
    }
    // Posted after the worker has ended: the database is closed, and every job answers that without touching it.
    job(*this);
}

status sql_connection::open(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    // No URI names and no shared cache: the file name is used as it is.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr); rc != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return fail("Kunne ikke åpne databasen " + file.string() + ": " + reason);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_progress_handler(
        db, closing_check_steps, [](void* queue) { return static_cast<queue_state*>(queue)->closing.load() ? 1 : 0; },
        queue_.get());
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(max_reply_bytes));
    if (int rc = functions_.install(db); rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return fail("Kunne ikke åpne databasen " + file.string() + ": " + sqlite3_errstr(rc));
    }
    sqlite3_set_authorizer(db, &authorize, this);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, default_busy_timeout_ms);
    std::lock_guard lock(handle_mutex_);
    db_ = db;
    return ok_v;
}

void sql_connection::close() {
    std::lock_guard lock(handle_mutex_);
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

result<json> sql_connection::execute(const std::string& query, const json& values) { return run(query, values, false); }
result<json> sql_connection::select(const std::string& query, const json& values) { return run(query, values, true); }

result<json> sql_connection::run(const std::string& query, const json& values, bool keep_rows) {
    refusal.clear();
    running_vacuum = starts_with_keyword(query, "VACUUM");
    auto sqlite_failure = [&]() -> error {
        if (!refusal.empty()) return fail(refusal);
        if (sqlite3_errcode(db_) == SQLITE_INTERRUPT && closing()) return fail(interrupted_by_close);
        if (sqlite3_errcode(db_) == SQLITE_TOOBIG) return fail(keep_rows ? reply_too_large() : value_too_large());
        return fail(sqlite3_errmsg(db_));
    };
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, query.c_str(), static_cast<int>(query.size()), &raw, &tail) != SQLITE_OK)
        return sqlite_failure();
    statement_ptr stmt(raw, &sqlite3_finalize);
    // Anything but blanks and comments after the first statement is a second statement.
    if (tail && tail < query.c_str() + query.size()) {
        sqlite3_stmt* next = nullptr;
        const char* ignored = nullptr;
        int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(query.c_str() + query.size() - tail), &next, &ignored);
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next) return fail(one_statement_only);
    }
    const sqlite3_int64 changes_before = sqlite3_total_changes64(db_);
    json rows = json::array();
    if (stmt) {
        if (auto bound = bind_values(stmt.get(), values); !bound) return fail(bound.error_message());
        const int columns = sqlite3_column_count(stmt.get());
        // Counted as the encoder writes the reply: every row "{…}," and every column "name":value, (the last
        // comma of each counted too, so the count is never short).
        std::size_t reply_bytes = reply_envelope_bytes;
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            if (!keep_rows) continue;
            if (rows.size() >= max_result_rows) return fail("Spørringen ga for mange rader.");
            json row = json::object();
            reply_bytes += 3;
            for (int c = 0; c < columns; ++c) {
                const char* name = sqlite3_column_name(stmt.get(), c);
                reply_bytes += encoded_text_length(name) + 2 + encoded_length(stmt.get(), c);
                if (reply_bytes > max_reply_bytes) return fail(reply_too_large());
                row[name] = column_value(stmt.get(), c);
            }
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) return sqlite_failure();
    }
    if (keep_rows) return rows;
    return json{{"rowsAffected", sqlite3_total_changes64(db_) - changes_before},
                {"lastInsertId", sqlite3_last_insert_rowid(db_)}};
}

}  // namespace zelmo::shell::sql
