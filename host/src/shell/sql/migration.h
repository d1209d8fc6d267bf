#pragma once
// Schema migrations that the SQL service applies when the page first loads a database, booked in a table of the
// service's own with the SHA-384 checksum of each applied text. A booked text must never change: a changed
// checksum fails every later load of that database.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/result.h"

struct sqlite3;

namespace zelmo::shell::sql {

enum class migration_kind { up, down };

struct migration {
    std::int64_t version;
    std::string description;
    std::string sql;
    migration_kind kind = migration_kind::up;
};

using migration_list = std::vector<migration>;
// Keyed by the exact database URL text the page loads ("sqlite:zelmo-intern.db").
using migration_lists = std::map<std::string, migration_list, std::less<>>;

inline constexpr const char* bookkeeping_table = "_zelmo_migrations";

std::string sha384(std::string_view text);  // 48 raw bytes

// Creates the bookkeeping table when missing, checks what is booked, and applies each pending migration of kind
// up together with its bookkeeping row in one transaction. On any failure the database is left as it was.
status apply_migrations(sqlite3* db, const migration_list& migrations);

}  // namespace zelmo::shell::sql
