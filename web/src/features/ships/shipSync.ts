// The full ship synchronisation: download the ship rows and the position rows, then replace both local cache
// tables and their sync times in one transaction, so a failed run leaves the old cache exactly as it was.
import { authFetch } from '@/shell/service/authFetch'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { enqueueDbWrite, openShipDatabase, type ShipDatabase, type SqlStatements } from './shipDatabase'

export type SyncStage = 'general-download' | 'positions-download' | 'general-save' | 'positions-save' | 'complete'

export interface SyncProgress {
  stage: SyncStage
  message: string
  current: number
  total: number
  percent: number
}

export interface SyncResult {
  ships: unknown[]
  positions: unknown[]
  syncedAt: number
}

export type SyncProgressCallback = (progress: SyncProgress) => void

/** The detail of the window event "ship-data-synced". */
export interface ShipDataSyncedDetail {
  ships: number
  positions: number
  syncedAt: number
}
export const SHIP_DATA_SYNCED_EVENT = 'ship-data-synced'

export type ShipCacheTable = 'ship_general_cache' | 'ship_position_cache'

const METADATA_KEY: Record<ShipCacheTable, string> = {
  ship_general_cache: 'ship_general',
  ship_position_cache: 'ship_positions',
}

/** Rows per upsert statement; progress is reported after each statement, so every 100th row and at the last. */
export const ROWS_PER_STATEMENT = 100
/**
 * Statements sent ahead of their replies while saving. The SQL service runs a database's statements one after
 * another in the order sent, so the next ones wait there rather than behind a round trip each.
 */
export const STATEMENTS_IN_FLIGHT = 8

/** done / total in whole percent, held within 0 to 100; 0 while the total is 0. */
export function progressPercent(current: number, total: number): number {
  if (!(total > 0)) return 0
  return Math.min(100, Math.max(0, Math.round((current / total) * 100)))
}

function upsertStatement(table: ShipCacheTable, rows: number): string {
  const tuples = Array.from({ length: rows }, (_, i) => `($${3 * i + 1}, $${3 * i + 2}, $${3 * i + 3})`)
  return (
    `INSERT INTO ${table} (ship_id, data, synced_at) VALUES ${tuples.join(', ')} ` +
    'ON CONFLICT(ship_id) DO UPDATE SET data = excluded.data, synced_at = excluded.synced_at'
  )
}

const shipIdOf = (row: unknown) =>
  typeof row === 'object' && row !== null ? (row as { ship_id?: unknown }).ship_id : undefined

/** One row per `ship_id`: the last row of an id wins and takes the place where that id first occurred. */
export function uniqueByShipId(rows: readonly unknown[]): unknown[] {
  const byId = new Map<unknown, unknown>()
  for (const row of rows) byId.set(shipIdOf(row), row)
  return [...byId.values()]
}

/**
 * Replaces one cache table inside the caller's open transaction: the rows de-duplicated by `ship_id`, the table
 * emptied, the rows upserted 100 per statement with bound values, then the table's `sync_metadata` row.
 * `onRows(done, all)` follows every upsert's reply, in order. A failed statement fails the save at once; those
 * already sent run or refuse inside the transaction, which the caller then rolls back.
 */
export async function saveShipCacheTable(
  statements: SqlStatements,
  table: ShipCacheTable,
  rows: readonly unknown[],
  onRows: (done: number, all: number) => void,
  now: () => number = Date.now,
): Promise<void> {
  const savedAt = now()
  const unique = uniqueByShipId(rows)
  // Replies awaited in the order sent, each with the row count to report once it is in (null: nothing to report).
  const sent: Array<[Promise<unknown>, number | null]> = []
  const send = (query: string, values: unknown[], done: number | null) => {
    const reply = statements.execute(query, values)
    reply.catch(() => undefined) // a later reply's failure surfaces when its turn comes, or never once one failed
    sent.push([reply, done])
  }
  const settleFirst = async () => {
    const [reply, done] = sent.shift()!
    await reply
    if (done !== null) onRows(done, unique.length)
  }
  send(`DELETE FROM ${table}`, [], null)
  for (let start = 0; start < unique.length; start += ROWS_PER_STATEMENT) {
    const chunk = unique.slice(start, start + ROWS_PER_STATEMENT)
    const values = chunk.flatMap((row) => [shipIdOf(row) ?? null, JSON.stringify(row), savedAt])
    send(upsertStatement(table, chunk.length), values, start + chunk.length)
    while (sent.length >= STATEMENTS_IN_FLIGHT) await settleFirst()
  }
  send(
    `INSERT INTO sync_metadata (sync_key, synced_at) VALUES ('${METADATA_KEY[table]}', $1) ` +
      'ON CONFLICT(sync_key) DO UPDATE SET synced_at = excluded.synced_at',
    [savedAt],
    null,
  )
  while (sent.length) await settleFirst()
}

interface SyncReply {
  success?: unknown
  data?: unknown
  count?: unknown
}

export interface ShipSyncServices {
  /** GET of a path of the main API, as authFetch answers it. */
  get(path: string): Promise<Response>
  database(): Promise<ShipDatabase>
  enqueue<T>(job: () => Promise<T>): Promise<T>
  now(): number
}

const defaultServices: ShipSyncServices = {
  get: (path) => authFetch(`${API_BASE_V3}${path}`),
  database: openShipDatabase,
  enqueue: enqueueDbWrite,
  now: Date.now,
}

async function downloadRows(
  services: ShipSyncServices,
  path: string,
  consoleText: string,
  failure: string,
): Promise<{ rows: unknown[]; count: unknown }> {
  const response = await services.get(path)
  // A body that is not JSON, or is cut off while it is read, is as invalid as a wrong one: the browser's own text
  // of the failure never reaches the user.
  const reply = (await response.json().catch(() => null)) as SyncReply | null
  if (reply?.success !== true || !Array.isArray(reply.data)) {
    console.error(consoleText, reply)
    throw new Error(failure)
  }
  return { rows: reply.data, count: reply.count }
}

async function runSync(services: ShipSyncServices, onProgress?: SyncProgressCallback): Promise<SyncResult> {
  const report = (stage: SyncStage, message: string, current: number, total: number) =>
    onProgress?.({ stage, message, current, total, percent: progressPercent(current, total) })

  report('general-download', 'Henter skipsinformasjon fra serveren', 0, 0)
  const general = await downloadRows(
    services,
    '/sync/general',
    'Ugyldig respons fra general-endepunkt:',
    'Backend returnerte ugyldig skipsinformasjon.',
  )
  const ships = general.rows
  const shipCount = typeof general.count === 'number' ? general.count : ships.length
  report('general-download', 'Skipsinformasjon hentet fra serveren', shipCount, shipCount)

  report('positions-download', 'Henter skipsposisjoner fra serveren', 0, 0)
  const positions = (
    await downloadRows(
      services,
      '/sync/positions',
      'Ugyldig respons fra positions-endepunkt:',
      'Backend returnerte ugyldige skipsposisjoner.',
    )
  ).rows
  report('positions-download', 'Skipsposisjoner hentet fra serveren', positions.length, positions.length)

  report('general-save', 'Klargjør lagring av skipsinformasjon', 0, ships.length)
  report('positions-save', 'Klargjør lagring av skipsposisjoner', 0, positions.length)

  await services.enqueue(async () => {
    const database = await services.database()
    await database.transaction(async (statements) => {
      const saves = [
        ['general-save', 'ship_general_cache', ships, 'Lagrer skipsinformasjon lokalt', 'Skipsinformasjon lagret'],
        ['positions-save', 'ship_position_cache', positions, 'Lagrer skipsposisjoner lokalt', 'Skipsposisjoner lagret'],
      ] as const
      for (const [stage, table, rows, saving, saved] of saves) {
        report(stage, saving, 0, rows.length)
        await saveShipCacheTable(statements, table, rows, (done, all) => report(stage, saving, done, all), services.now)
        report(stage, saved, rows.length, rows.length)
      }
    })
  })

  const syncedAt = services.now()
  report('complete', 'Synkronisering fullført', 1, 1)
  return { ships, positions, syncedAt }
}

/**
 * A `syncShipData` over the given services: one run at a time; a call while a run is in flight gets that run's
 * promise (and no progress of its own).
 */
export function createShipSync(services: ShipSyncServices): (onProgress?: SyncProgressCallback) => Promise<SyncResult> {
  let inFlight: Promise<SyncResult> | null = null
  return (onProgress) => {
    if (inFlight) return inFlight
    const run = runSync(services, onProgress)
    inFlight = run
    const clear = () => {
      inFlight = null
    }
    run.then(clear, clear)
    return run
  }
}

export const syncShipData = createShipSync(defaultServices)
