// The page's local database "sqlite:zelmo-intern.db": opened once and shared by the ship sync and the ship search.
//
// The shell's SQL service runs one statement per call on one connection per file and page, so a transaction spans
// several calls on that connection, which everything on this page shares. The handle therefore has a gate: while a transaction is open, every other
// statement on the handle waits until it has ended, so nothing joins the transaction or reads a half-written table.
import { Database, type StatementOptions } from '@/host/sql'

export const SHIP_DATABASE_URL = 'sqlite:zelmo-intern.db'

/** What a statement sender needs: the two operations of the SQL service. */
export interface SqlStatements {
  execute(query: string, values?: unknown[], options?: StatementOptions): Promise<unknown>
  select<Row = Record<string, unknown>>(query: string, values?: unknown[], options?: StatementOptions): Promise<Row[]>
}

/** The one database behind the page's ship cache. */
export class ShipDatabase implements SqlStatements {
  private openTransaction: Promise<void> | null = null

  constructor(private readonly database: SqlStatements) {}

  private async pastGate(): Promise<void> {
    while (this.openTransaction) await this.openTransaction
  }

  async execute(query: string, values: unknown[] = []): Promise<unknown> {
    await this.pastGate()
    return this.database.execute(query, values)
  }

  async select<Row = Record<string, unknown>>(query: string, values: unknown[] = []): Promise<Row[]> {
    await this.pastGate()
    return this.database.select<Row>(query, values)
  }

  /**
   * Runs `job` inside "BEGIN IMMEDIATE" … "COMMIT"; the job sends its statements through the handle it receives.
   * Any failure (the job's, or the commit's) rolls back and fails with the first failure, as it came.
   */
  async transaction<T>(job: (statements: SqlStatements) => Promise<T>): Promise<T> {
    await this.pastGate()
    let release!: () => void
    this.openTransaction = new Promise<void>((resolve) => (release = resolve))
    // The job may send statements without waiting for each reply: marked, none of them runs should the transaction
    // have ended before its turn (SQLite ends it on some failures, such as a full disk).
    const inside: SqlStatements = {
      execute: (query, values = []) => this.database.execute(query, values, { inTransaction: true }),
      select: (query, values = []) => this.database.select(query, values, { inTransaction: true }),
    }
    try {
      await this.database.execute('BEGIN IMMEDIATE', [])
      try {
        const result = await job(inside)
        await this.database.execute('COMMIT', [])
        return result
      } catch (failure) {
        // A failed COMMIT or a statement that SQLite answered by ending the transaction leaves nothing to roll back.
        await this.database.execute('ROLLBACK', []).catch(() => undefined)
        throw failure
      }
    } finally {
      this.openTransaction = null
      release()
    }
  }
}

const isNoTransactionError = (error: unknown) =>
  /no transaction is active/i.test(typeof error === 'string' ? error : error instanceof Error ? error.message : '')

/**
 * Loads the database, ends a transaction that an earlier life of the page left open on its connection (a reload of
 * the desktop window keeps the program and the window's connection), and sets the journal mode and the lock wait.
 */
export async function openDatabase(load: (url: string) => Promise<SqlStatements>): Promise<ShipDatabase> {
  const database = await load(SHIP_DATABASE_URL)
  await database.execute('ROLLBACK', []).catch((error: unknown) => {
    if (!isNoTransactionError(error)) throw error
  })
  await database.execute('PRAGMA journal_mode = WAL', [])
  await database.execute('PRAGMA busy_timeout = 15000', [])
  return new ShipDatabase(database)
}

let opened: Promise<ShipDatabase> | null = null

/** The page's database; the first call's outcome, a failure included, is kept for the page's life. */
export function openShipDatabase(): Promise<ShipDatabase> {
  opened ??= openDatabase((url) => Database.load(url))
  return opened
}

let writeChain: Promise<unknown> = Promise.resolve()

/** Runs write jobs one at a time, each after the one before has settled; gives the job's own value or failure. */
export function enqueueDbWrite<T>(job: () => Promise<T>): Promise<T> {
  const run = writeChain.then(job)
  writeChain = run.catch(() => undefined)
  return run
}
