// The service's record of one ship (`ShipInfo`, GET /ship/info) and the readers of its loosely typed fields: the
// hull code, the earlier names (`prev_names`), the order items (`po_array`) and the last position. The ship page,
// the fleet map's panel and the row editor all read the record through this module.
import { parseServiceTime } from '@/lib/serviceTime'

export interface ShipInfo {
  ship_id: number | string
  name?: string | null
  zelmo?: boolean | number | null
  ship_owner?: string | null
  build_year?: number | string | null
  mmsi?: number | string | null
  imo?: number | string | null
  call_sign?: string | null
  vpn?: string | null
  sdir_id?: number | string | null
  ship_length?: number | null
  ship_width?: number | null
  hull?: number | string | null
  design?: string | null
  yard_1?: string | null
  build_number_1?: string | null
  yard_2?: string | null
  build_number_2?: string | null
  latitude?: number | string | null
  longitude?: number | string | null
  trueHeading?: number | null
  msgtime?: string | null
  img_url?: string | null
  prev_names?: unknown
  po_array?: unknown
}

/** The hull codes 0 to 3 and their names. */
export const HullType: Readonly<Record<number, string>> = {
  0: 'Lekter',
  1: 'Enskrog',
  2: 'Katamaran',
  3: 'Trimaran',
}

/** The name of a hull code given as a number or numeric text; null for anything else (7, null, ""). */
export function hullTypeName(code: unknown): string | null {
  if (code === null || code === undefined || (typeof code === 'string' && code.trim() === '')) return null
  if (typeof code !== 'number' && typeof code !== 'string') return null
  const n = Number(code)
  return Number.isInteger(n) ? (HullType[n] ?? null) : null
}

export interface PreviousShipName {
  id?: number | string
  name: string
  old_name?: string
  timestamp?: string
  status?: string
}

const trimmedText = (value: unknown): string | undefined =>
  typeof value === 'string' && value.trim() !== '' ? value.trim() : undefined

/** A JSON text read as JSON, anything else as it is; undefined for a text that is not JSON. */
function jsonOrValue(value: unknown, what: string): unknown {
  if (typeof value !== 'string') return value
  try {
    return JSON.parse(value)
  } catch (error) {
    if (what) console.warn(what, error)
    return undefined
  }
}

/** The earlier names of `prev_names` (a JSON text or a list), newest first; unreadable times last. */
export function parsePreviousNames(raw: unknown): PreviousShipName[] {
  if (raw === null || raw === undefined || raw === '') return []
  const list = jsonOrValue(raw, 'Kunne ikke tolke tidligere navn:')
  if (!Array.isArray(list)) return []
  const names: { entry: PreviousShipName; time: number }[] = []
  for (const item of list) {
    if (typeof item !== 'object' || item === null || Array.isArray(item)) continue
    const record = item as Record<string, unknown>
    const name = trimmedText(record.new_name) ?? trimmedText(record.name)
    if (!name) continue
    const entry: PreviousShipName = { name }
    if (typeof record.id === 'number' || typeof record.id === 'string') entry.id = record.id
    const oldName = trimmedText(record.old_name)
    if (oldName) entry.old_name = oldName
    const timestamp = trimmedText(record.changed_at) ?? trimmedText(record.timestamp)
    if (timestamp) entry.timestamp = timestamp
    const status = trimmedText(record.status)
    if (status) entry.status = status
    names.push({ entry, time: parseServiceTime(timestamp) ?? 0 })
  }
  // Array.prototype.sort is stable, so names of the same time keep the service's order.
  return names.sort((a, b) => b.time - a.time).map(({ entry }) => entry)
}

/** One item of `po_array`; the product may come as `product` or `produkt`. */
export interface OrderItem {
  id?: unknown
  product?: unknown
  produkt?: unknown
  customer?: unknown
  po?: unknown
  comment?: unknown
  [key: string]: unknown
}

/** The order items of `po_array` (a JSON text or a list) without empty items; [] for anything else. */
export function parseOrderItems(raw: unknown): OrderItem[] {
  if (raw === null || raw === undefined || raw === '') return []
  const list = jsonOrValue(raw, '')
  if (!Array.isArray(list)) return []
  return list.filter((item): item is OrderItem => !!item && typeof item === 'object' && !Array.isArray(item))
}

/**
 * An order item's product as text, or null: the caller's own key first (the ship page reads `product`, the map
 * panel and the ticket page `produkt`), then the other spelling.
 */
export function orderItemProduct(item: OrderItem, preferred: 'product' | 'produkt' = 'product'): string | null {
  const other = preferred === 'product' ? 'produkt' : 'product'
  for (const key of [preferred, other]) {
    const value = item[key]
    if (typeof value === 'string' && value.trim() !== '') return value.trim()
    if (typeof value === 'number') return String(value)
  }
  return null
}

/** A number, or a text that reads as a finite one; null for absent, empty and anything else. */
export function finiteNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null
  if (typeof value !== 'string' || value.trim() === '') return null
  const n = Number(value)
  return Number.isFinite(n) ? n : null
}

/** The ship's last position when both coordinates read as finite numbers. */
export function shipPosition(info: Pick<ShipInfo, 'latitude' | 'longitude'>): { lat: number; lon: number } | null {
  const lat = finiteNumber(info.latitude)
  const lon = finiteNumber(info.longitude)
  return lat === null || lon === null ? null : { lat, lon }
}
