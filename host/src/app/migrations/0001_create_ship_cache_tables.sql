
                CREATE TABLE IF NOT EXISTS ship_general_cache (
                    ship_id INTEGER PRIMARY KEY NOT NULL,
                    data TEXT NOT NULL,
                    synced_at INTEGER NOT NULL
                );

                CREATE TABLE IF NOT EXISTS ship_position_cache (
                    ship_id INTEGER PRIMARY KEY NOT NULL,
                    data TEXT NOT NULL,
                    synced_at INTEGER NOT NULL
                );

                CREATE TABLE IF NOT EXISTS sync_metadata (
                    sync_key TEXT PRIMARY KEY NOT NULL,
                    synced_at INTEGER NOT NULL
                );
            