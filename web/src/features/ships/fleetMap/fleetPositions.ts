// The fleet map's reading rules for the service's loosely typed position rows: numbers that may come as text,
// positions that may come as two fields or as one "lat,lon" text, times in local or ISO form, the age shown in
// tooltips, the 24-hour window of the all-ships view and the shapes a list reply may take. No Leaflet in here.
import { AGO_UNITS, howLongAgo, parseServiceTime } from '@/lib/serviceTime'

/** One row of GET /ship/position and GET /sync/positions; any field may be missing. */
export interface ShipPosition {
  ship_id?: number | string | null
  mmsi?: number | string | null
  name?: string | null
  latitude?: number | string | null
  longitude?: number | string | null
  lat_lon?: string | null
  trueHeading?: number | string | null
  courseOverGround?: number | string | null
  speedOverGround?: number | string | null
  destination?: string | null
  imo?: number | string | null
  call_sign?: string | null
  msgtime?: string | null
  [key: string]: unknown
}

/** One row of GET /yard/position. */
export interface YardPosition {
  id?: number | string | null
  name?: string | null
  latitude?: number | string | null
  longitude?: number | string | null
  location?: string | null
  [key: string]: unknown
}

export interface LatLngPoint {
  lat: number
  lng: number
}

export type FleetMode = 'own' | 'all'

export const START_VIEW = { lat: 65.5, lng: 13, zoom: 5 } as const
export const ADDRESS_VIEW_ZOOM = 12
export const POLL_PERIOD_MS = 10_000
export const POLL_SECONDS = 10
export const MOVE_DURATION_MS = 9_000
export const STALE_AFTER_MS = 604_800_000
export const RECENT_WINDOW_MS = 86_400_000
export const LABEL_MIN_ZOOM = 10
export const FOCUS_ZOOM = 14

/** A number as it is; anything else read as text with a leading-number parse; null unless finite. */
export function toFiniteNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null
  const n = Number.parseFloat(value === null || value === undefined ? '' : String(value))
  return Number.isFinite(n) ? n : null
}

/** "lat,lon" split at the comma and each part read; null unless both parts are finite. */
function pairOfText(text: unknown): LatLngPoint | null {
  if (typeof text !== 'string') return null
  const parts = text.split(',')
  if (parts.length < 2) return null
  const lat = toFiniteNumber(parts[0].trim())
  const lng = toFiniteNumber(parts[1].trim())
  return lat === null || lng === null ? null : { lat, lng }
}

const inRange = (p: LatLngPoint | null): p is LatLngPoint => !!p && Math.abs(p.lat) <= 90 && Math.abs(p.lng) <= 180

/** The two fields when both are numbers in range, else `lat_lon` under the same test, else none. */
export function shipLatLng(ship: Pick<ShipPosition, 'latitude' | 'longitude' | 'lat_lon'>): LatLngPoint | null {
  const lat = toFiniteNumber(ship.latitude)
  const lng = toFiniteNumber(ship.longitude)
  const fields = lat === null || lng === null ? null : { lat, lng }
  if (inRange(fields)) return fields
  const text = pairOfText(ship.lat_lon)
  return inRange(text) ? text : null
}

/** The two fields when both read as numbers, else `location`; no range test for yards. */
export function yardLatLng(yard: YardPosition): LatLngPoint | null {
  const lat = toFiniteNumber(yard.latitude)
  const lng = toFiniteNumber(yard.longitude)
  if (lat !== null && lng !== null) return { lat, lng }
  return pairOfText(yard.location)
}

/** `trueHeading`, else `courseOverGround`, else 0. */
export function shipHeading(ship: Pick<ShipPosition, 'trueHeading' | 'courseOverGround'>): number {
  return toFiniteNumber(ship.trueHeading) ?? toFiniteNumber(ship.courseOverGround) ?? 0
}

/** Milliseconds of a `msgtime`: "YYYY-MM-DD HH:MM:SS" read as local time, a text with "T" as ISO 8601. */
export function parseMsgTime(text: unknown): number | null {
  return parseServiceTime(text)
}

/** Stale: no readable time, or older than 7 days (exactly 7 days is still fresh). */
export function isStalePosition(msgtime: unknown, now = Date.now()): boolean {
  const time = parseMsgTime(msgtime)
  return time === null || now - time > STALE_AFTER_MS
}

/** "12 sek siden", "5 min siden", "3 t siden", "2 d siden"; empty for an unreadable time. */
export function formatAge(msgtime: unknown, now = Date.now()): string {
  const time = parseMsgTime(msgtime)
  return time === null ? '' : howLongAgo(time, now, { underAMinute: (s) => `${s} sek siden`, ...AGO_UNITS })
}

export { escapeHtml } from '@/lib/escapeHtml'

export interface VisibleShipsInput {
  mode: FleetMode
  ownRows: readonly ShipPosition[]
  allRows: readonly ShipPosition[]
  recentOnly: boolean
  lastUpdateAt: number
}

/** The own fleet as it is; all ships, with the filter only those dated within 24 h up to the last load. */
export function visibleShips(input: VisibleShipsInput): ShipPosition[] {
  if (input.mode === 'own') return input.ownRows as ShipPosition[]
  if (!input.recentOnly) return input.allRows as ShipPosition[]
  const from = input.lastUpdateAt - RECENT_WINDOW_MS
  return input.allRows.filter((ship) => {
    const t = parseMsgTime(ship.msgtime)
    return t !== null && t >= from && t <= input.lastUpdateAt
  })
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

/** The rows of a list reply: an array, `data` as an array, the values of `data`, or the object's own objects. */
export function rowsOfReply<T = Record<string, unknown>>(body: unknown): T[] {
  if (Array.isArray(body)) return body as T[]
  if (!isRecord(body)) return []
  if (Array.isArray(body.data)) return body.data as T[]
  if (isRecord(body.data)) return Object.values(body.data) as T[]
  return Object.values(body).filter((value) => typeof value === 'object' && value !== null) as T[]
}

/** A position list reply that is not an array and says `success` false. */
export function isFailedListReply(body: unknown): boolean {
  return isRecord(body) && body.success === false
}

/** The `shipId` of the address when it is digits not starting with 0; else none. */
export function wantedShipId(query: unknown): string | null {
  const text = Array.isArray(query) ? query[0] : query
  return typeof text === 'string' && /^[1-9]\d*$/.test(text) ? text : null
}

/** The start view from the page address's own query (before the route): `lat` and `lng` when both parse. */
export function startViewOf(search: string): { lat: number; lng: number; zoom: number } {
  const params = new URLSearchParams(search)
  const lat = toFiniteNumber(params.get('lat'))
  const lng = toFiniteNumber(params.get('lng'))
  if (lat === null || lng === null) return { ...START_VIEW }
  return { lat, lng, zoom: ADDRESS_VIEW_ZOOM }
}

export const mmsiText = (ship: Pick<ShipPosition, 'mmsi'>): string =>
  ship.mmsi === null || ship.mmsi === undefined ? '' : String(ship.mmsi)

export const shipIdText = (ship: Pick<ShipPosition, 'ship_id'> | null | undefined): string =>
  ship?.ship_id === null || ship?.ship_id === undefined ? '' : String(ship.ship_id)

/** What one poll reply does to the own fleet's rows. */
export interface PollMerge {
  /** Reply rows with an unknown `mmsi`, appended to the rows. */
  added: ShipPosition[]
  /** Stored rows whose time or coordinates changed (their fields already updated). */
  moved: ShipPosition[]
  /** Stored rows missing from the reply, taken out of the rows. */
  removed: ShipPosition[]
}

/**
 * Merges a poll reply into `rows` in place by `mmsi` (as text): new ships appended, every known row takes all the
 * reply's fields, and rows missing from the reply removed. Only a new `msgtime`, `latitude` or `longitude`
 * (compared as received) counts as a move; heading, course or speed alone do not.
 */
export function mergePollRows(rows: ShipPosition[], reply: readonly ShipPosition[]): PollMerge {
  const byMmsi = new Map<string, ShipPosition>()
  for (const row of rows) byMmsi.set(mmsiText(row), row)
  const merge: PollMerge = { added: [], moved: [], removed: [] }
  const seen = new Set<string>()
  for (const incoming of reply) {
    const key = mmsiText(incoming)
    seen.add(key)
    const stored = byMmsi.get(key)
    if (!stored) {
      rows.push(incoming)
      byMmsi.set(key, incoming)
      merge.added.push(incoming)
      continue
    }
    const changed =
      stored.msgtime !== incoming.msgtime ||
      stored.latitude !== incoming.latitude ||
      stored.longitude !== incoming.longitude
    Object.assign(stored, incoming)
    if (changed) merge.moved.push(stored)
  }
  for (let i = rows.length - 1; i >= 0; i--) {
    if (!seen.has(mmsiText(rows[i]))) merge.removed.unshift(...rows.splice(i, 1))
  }
  return merge
}

/** easeInOutQuad of k in [0, 1]. */
export function easeInOutQuad(k: number): number {
  return k < 0.5 ? 2 * k * k : 1 - (-2 * k + 2) ** 2 / 2
}

/** The point a move has reached after `elapsed` of `duration` ms (straight in degrees). */
export function interimPoint(from: LatLngPoint, to: LatLngPoint, elapsed: number, duration: number): LatLngPoint {
  const eased = easeInOutQuad(Math.min(elapsed / duration, 1))
  return { lat: from.lat + (to.lat - from.lat) * eased, lng: from.lng + (to.lng - from.lng) * eased }
}

/** The countdown of the live indicator: seconds left to the next poll, never below 0. */
export function pollCountdown(now: number, lastUpdateAt: number): number {
  return Math.max(0, POLL_SECONDS - Math.floor((now - lastUpdateAt) / 1000))
}
