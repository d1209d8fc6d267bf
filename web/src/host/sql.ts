// The shell's SQL service: one local SQLite database per file name in the program's data folder. Parameters are
// written $1, $2, … and take `values` in order; every call is one statement.
import { invoke } from './seam'

/** inTransaction: the statement belongs to a transaction this page opened; the host runs it only while it is open. */
export interface StatementOptions {
  inTransaction?: boolean
}

export interface QueryResult {
  rowsAffected: number
  lastInsertId: number
}

const marked = (options: StatementOptions) => (options.inTransaction ? { inTransaction: true } : {})

export class Database {
  private constructor(readonly path: string) {}

  /** Opens (and on first use creates) "sqlite:NAME"; the host applies its migrations for that exact text. */
  static async load(path: string): Promise<Database> {
    const loaded = await invoke<string>('plugin:sql|load', { db: path })
    return new Database(loaded)
  }

  execute(query: string, values: unknown[] = [], options: StatementOptions = {}): Promise<QueryResult> {
    return invoke<QueryResult>('plugin:sql|execute', { db: this.path, query, values, ...marked(options) })
  }

  select<Row = Record<string, unknown>>(
    query: string,
    values: unknown[] = [],
    options: StatementOptions = {},
  ): Promise<Row[]> {
    return invoke<Row[]>('plugin:sql|select', { db: this.path, query, values, ...marked(options) })
  }

  close(): Promise<boolean> {
    return invoke<boolean>('plugin:sql|close', { db: this.path })
  }
}
