#pragma once
// The local database's one migration: the ship cache tables, applied by the SQL service the first time the page
// loads "sqlite:zelmo-intern.db". Its text is frozen (see migrations/): every database that has applied it keeps a
// checksum of these exact bytes.
#include <string_view>

#include "shell/sql/migration.h"

namespace zelmo {

inline constexpr std::string_view ship_cache_database_url = "sqlite:zelmo-intern.db";

// The text of migrations/0001_create_ship_cache_tables.sql, embedded byte for byte at build time.
std::string_view create_ship_cache_tables_sql();

// The migration lists that start-up hands to the SQL service.
shell::sql::migration_lists app_migrations();

}  // namespace zelmo
