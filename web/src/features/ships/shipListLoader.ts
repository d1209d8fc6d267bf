// The search page's ship list: the local copy in `ship_list_cache` (one row per filter) shown at once, and the
// service's list fetched when the copy is a minute old or the load is forced. Loads may overlap (the "Vis alle
// skip" switch, a finished sync); a counter lets only the newest one show its list, its error and its end.
import { reactive, type Ref } from 'vue'
import { errorText } from '@/lib/errorText'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { serviceJson } from '@/shell/service/serviceJson'
import type { SqlStatements } from './shipDatabase'
import type { ShipListItem } from './shipList'

export type ShipListFilter = 'zelmo' | 'all'

/** A cached list younger than this is shown without asking the service. */
export const SHIP_LIST_FRESH_MS = 60_000
export const INVALID_SHIP_DATA = 'Serveren returnerte ugyldige skipsdata.'
export const SHIP_LIST_FAILED = 'Kunne ikke hente skip fra serveren eller lokal database.'
/** The largest list text (as it travels, escaped, in UTF-8) the cache stores: the program takes 4 MB per call. */
export const MAX_CACHED_LIST_BYTES = 3_500_000
const encoder = new TextEncoder()

export interface CachedShipList {
  list: ShipListItem[]
  storedAt: number
}

export interface ShipListCache {
  read(filter: ShipListFilter): Promise<CachedShipList | null>
  write(filter: ShipListFilter, list: ShipListItem[]): Promise<void>
}

/**
 * The page's three cache operations on the shared database. The table is made once per page; a failed attempt is
 * forgotten so the next operation tries again. Failures are logged and never reach the page.
 */
export function createShipListCache(
  database: () => Promise<SqlStatements>,
  now: () => number = Date.now,
): ShipListCache & { ensureShipListCacheTable(): Promise<void> } {
  let ensured: Promise<void> | null = null

  function ensureShipListCacheTable(): Promise<void> {
    if (!ensured) {
      const attempt = database().then(async (db) => {
        await db.execute(
          'CREATE TABLE IF NOT EXISTS ship_list_cache (filter TEXT PRIMARY KEY NOT NULL, data TEXT NOT NULL, updated_at INTEGER NOT NULL)',
          [],
        )
      })
      ensured = attempt
      attempt.catch(() => {
        if (ensured === attempt) ensured = null
      })
    }
    return ensured
  }

  async function readShipListCache(filter: ShipListFilter): Promise<CachedShipList | null> {
    try {
      await ensureShipListCacheTable()
      const db = await database()
      const rows = await db.select<{ data: unknown; updated_at: unknown }>(
        'SELECT data, updated_at FROM ship_list_cache WHERE filter = $1 LIMIT 1',
        [filter],
      )
      if (rows.length === 0 || typeof rows[0].data !== 'string') return null
      let list: unknown
      try {
        list = JSON.parse(rows[0].data)
      } catch {
        return null
      }
      return Array.isArray(list) ? { list: list as ShipListItem[], storedAt: Number(rows[0].updated_at) } : null
    } catch (failure) {
      console.warn('Kunne ikke lese skipslisten fra SQLite:', failure)
      return null
    }
  }

  async function writeShipListCache(filter: ShipListFilter, list: ShipListItem[]): Promise<void> {
    try {
      const data = JSON.stringify(list)
      // The call carrying the list must fit in one message to the program; a larger list is not cached.
      const bytes = encoder.encode(JSON.stringify(data)).length
      if (bytes > MAX_CACHED_LIST_BYTES) {
        throw new Error(`Listen er for stor til å lagres lokalt (${(bytes / 1024 / 1024).toFixed(1)} MB).`)
      }
      await ensureShipListCacheTable()
      const db = await database()
      await db.execute(
        'INSERT INTO ship_list_cache (filter, data, updated_at) VALUES ($1, $2, $3) ON CONFLICT(filter) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at',
        [filter, data, now()],
      )
    } catch (failure) {
      console.warn('Kunne ikke lagre skipslisten i SQLite:', failure)
    }
  }

  return { ensureShipListCacheTable, read: readShipListCache, write: writeShipListCache }
}

/** GET /ship/list for the filter: the `ships` of the reply's `data`. */
export async function fetchShipList(filter: ShipListFilter): Promise<ShipListItem[]> {
  const data = await serviceJson<{ ships?: unknown } | null>(
    `${API_BASE_V3}/ship/list?filter=${filter}&limit=100000`,
    INVALID_SHIP_DATA,
  )
  if (!Array.isArray(data?.ships)) throw new Error(INVALID_SHIP_DATA)
  return data.ships as ShipListItem[]
}

export interface ShipListServices {
  cache: ShipListCache
  fetchList(filter: ShipListFilter): Promise<ShipListItem[]>
  now(): number
}

export function createShipListLoader(services: ShipListServices, showAll: Ref<boolean>) {
  const state = reactive({ ships: [] as ShipListItem[], loading: true, error: '' })
  let newest = 0

  async function loadShipList(force = false): Promise<void> {
    const load = ++newest
    const isNewest = () => load === newest
    state.loading = true
    state.error = ''
    const filter: ShipListFilter = showAll.value ? 'all' : 'zelmo'
    let showedCache = false
    try {
      const cached = await services.cache.read(filter)
      if (!isNewest()) return
      if (cached) {
        state.ships = cached.list
        state.loading = false
        showedCache = true
        if (!force && services.now() - cached.storedAt < SHIP_LIST_FRESH_MS) return
      }
      const list = await services.fetchList(filter)
      // A newer load owns the page now; its own fetch fills the cache.
      if (!isNewest()) return
      state.ships = list
      // The list shows at once; storing it is logged on failure and never holds the page.
      void services.cache.write(filter, list)
    } catch (failure) {
      console.error('Feil ved henting av skip:', failure)
      if (isNewest() && !showedCache) state.error = errorText(failure, SHIP_LIST_FAILED)
    } finally {
      if (isNewest()) state.loading = false
    }
  }

  return { state, loadShipList }
}
