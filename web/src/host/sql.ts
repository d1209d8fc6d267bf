// The shell's SQL service: one local SQLite database per file name in the program's data folder. Parameters are
// written $1, $2, … and take `values` in order; every call is one statement.
import { invoke } from './seam'

export interface QueryResult {
  rowsAffected: number
  lastInsertId: number
}

export class Database {
  private constructor(readonly path: string) {}

  /** Opens (and on first use creates) "sqlite:NAME"; the host applies its migrations for that exact text. */
  static async load(path: string): Promise<Database> {
    const loaded = await invoke<string>('plugin:sql|load', { db: path })
    return new Database(loaded)
  }

  execute(query: string, values: unknown[] = []): Promise<QueryResult> {
    return invoke<QueryResult>('plugin:sql|execute', { db: this.path, query, values })
  }

  select<Row = Record<string, unknown>>(query: string, values: unknown[] = []): Promise<Row[]> {
    return invoke<Row[]>('plugin:sql|select', { db: this.path, query, values })
  }

  close(): Promise<boolean> {
    return invoke<boolean>('plugin:sql|close', { db: this.path })
  }
}
