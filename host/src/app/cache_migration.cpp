#include "app/cache_migration.h"

// Emitted by the assembler from the .sql file (cmake/modules/migrations.cmake), so no tool touches its bytes.
extern "C" const char zelmo_migration_0001_begin[];
extern "C" const char zelmo_migration_0001_end[];

namespace zelmo {

std::string_view create_ship_cache_tables_sql() {
    return std::string_view(zelmo_migration_0001_begin,
                            static_cast<std::size_t>(zelmo_migration_0001_end - zelmo_migration_0001_begin));
}

shell::sql::migration_lists app_migrations() {
    shell::sql::migration_lists lists;
    lists[std::string(ship_cache_database_url)] = {
        {1, "create_ship_cache_tables", std::string(create_ship_cache_tables_sql()), shell::sql::migration_kind::up}};
    return lists;
}

}  // namespace zelmo
