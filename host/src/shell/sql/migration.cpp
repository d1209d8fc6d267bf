#include "shell/sql/migration.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zelmo::shell::sql {

namespace {

using statement_ptr = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

statement_ptr prepare(sqlite3* db, const std::string& text) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return statement_ptr(stmt, &sqlite3_finalize);
}

void exec(sqlite3* db, const std::string& text) {
    char* message = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(reason);
    }
}

void step_to_end(sqlite3* db, sqlite3_stmt* stmt) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

struct booked_row {
    std::int64_t version;
    std::string checksum;
};

std::string table_sql(std::string_view statement) {
    std::string s(statement);
    auto at = s.find("{table}");
    return s.replace(at, 7, bookkeeping_table);
}

// Runs one pending migration and books it, all or nothing.
status apply_one(sqlite3* db, const migration& m) {
    const auto started = std::chrono::steady_clock::now();
    try {
        exec(db, "BEGIN IMMEDIATE");
    } catch (const std::exception& e) {
        return fail("while executing migration " + std::to_string(m.version) + ": " + e.what());
    }
    try {
        exec(db, m.sql);
        auto insert = prepare(db, table_sql("INSERT INTO {table} (version, description, success, checksum, "
                                            "execution_time) VALUES (?1, ?2, TRUE, ?3, -1)"));
        const std::string checksum = sha384(m.sql);
        sqlite3_bind_int64(insert.get(), 1, m.version);
        sqlite3_bind_text(insert.get(), 2, m.description.data(), static_cast<int>(m.description.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert.get(), 3, checksum.data(), static_cast<int>(checksum.size()), SQLITE_TRANSIENT);
        step_to_end(db, insert.get());
        exec(db, "COMMIT");
    } catch (const std::exception& e) {
        std::string reason = e.what();
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail("while executing migration " + std::to_string(m.version) + ": " + reason);
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
    try {
        auto update = prepare(db, table_sql("UPDATE {table} SET execution_time = ?1 WHERE version = ?2"));
        sqlite3_bind_int64(update.get(), 1, elapsed.count());
        sqlite3_bind_int64(update.get(), 2, m.version);
        step_to_end(db, update.get());
    } catch (const std::exception&) {
        // The migration and its row are committed; only the timing figure stays -1.
    }
    return ok_v;
}

}  // namespace

std::string sha384(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha384(), nullptr) != 1)
        throw std::runtime_error("SHA-384 is not available");
    return std::string(reinterpret_cast<const char*>(digest), length);
}

status apply_migrations(sqlite3* db, const migration_list& migrations) {
    std::vector<booked_row> booked;
    try {
        exec(db, table_sql("CREATE TABLE IF NOT EXISTS {table} (version BIGINT PRIMARY KEY, description TEXT NOT "
                           "NULL, installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, success BOOLEAN NOT "
                           "NULL, checksum BLOB NOT NULL, execution_time BIGINT NOT NULL)"));
        auto dirty =
            prepare(db, table_sql("SELECT version FROM {table} WHERE success = FALSE ORDER BY version LIMIT 1"));
        if (sqlite3_step(dirty.get()) == SQLITE_ROW)
            return fail("migration " + std::to_string(sqlite3_column_int64(dirty.get(), 0)) +
                        " is partially applied; fix and remove row from `" + bookkeeping_table + "` table");
        auto rows = prepare(db, table_sql("SELECT version, checksum FROM {table} ORDER BY version"));
        int rc;
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            auto* bytes = static_cast<const char*>(sqlite3_column_blob(rows.get(), 1));
            booked.push_back(
                {sqlite3_column_int64(rows.get(), 0),
                 std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 1)))});
        }
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    for (const auto& row : booked) {
        bool known = std::any_of(migrations.begin(), migrations.end(), [&](const migration& m) {
            return m.kind == migration_kind::up && m.version == row.version;
        });
        if (!known)
            return fail("migration " + std::to_string(row.version) +
                        " was previously applied but is missing in the resolved migrations");
    }

    std::vector<const migration*> ups;
    for (const auto& m : migrations)
        if (m.kind == migration_kind::up) ups.push_back(&m);
    std::sort(ups.begin(), ups.end(), [](auto* a, auto* b) { return a->version < b->version; });
    for (const migration* m : ups) {
        auto it =
            std::find_if(booked.begin(), booked.end(), [&](const booked_row& r) { return r.version == m->version; });
        if (it != booked.end()) {
            if (it->checksum != sha384(m->sql))
                return fail("migration " + std::to_string(m->version) +
                            " was previously applied but has been modified");
            continue;
        }
        if (auto applied = apply_one(db, *m); !applied) return applied;
    }
    return ok_v;
}

}  // namespace zelmo::shell::sql
