// What the fleet map's search, side panel, context menu, past track and position form need from the map page:
// the Leaflet map once it is built, the page's reading rules, its ship and yard lists and its marker entries.
// The page fills one `FleetMapContext` and hands it to each of those composables.
import type { DivIcon, Map as LeafletMap, Marker } from 'leaflet'

export type LeafletApi = typeof import('leaflet')

export interface LatLng {
  lat: number
  lng: number
}

/** One ship row of the map's lists (`ShipPosition`, or the focused ship's record); every field may be missing. */
export interface MapShipRow {
  ship_id?: unknown
  mmsi?: unknown
  name?: unknown
  latitude?: unknown
  longitude?: unknown
  lat_lon?: unknown
  trueHeading?: unknown
  courseOverGround?: unknown
  speedOverGround?: unknown
  destination?: unknown
  imo?: unknown
  call_sign?: unknown
  msgtime?: unknown
  [field: string]: unknown
}

/** One yard row of the map (`YardPosition`). */
export interface MapYardRow {
  id?: unknown
  name?: unknown
  [field: string]: unknown
}

/** One drawn ship: its row, its arrow, its name label (if any) and the pending frame of a move (if any). */
export interface MapShipEntry {
  ship: MapShipRow
  marker: Marker
  label: Marker | null
  animationFrame: number | null
}

/** The page's reading rules for ship and yard rows. */
export interface MapReaders {
  toFiniteNumber(value: unknown): number | null
  shipLatLng(row: MapShipRow): LatLng | null
  yardLatLng(yard: MapYardRow): LatLng | null
  shipHeading(row: MapShipRow): number
  /** The time of a `msgtime` text, or null when it is empty or unreadable. */
  parseMsgTime(text: unknown): Date | null
  /** "5 min siden" and so on for a `msgtime`; empty when it cannot be read. */
  formatAge(msgtime: unknown): string
  /** The ship arrow turned by `heading`. */
  shipIcon(heading: number, stale: boolean, focused: boolean): DivIcon
}

export interface FleetMapContext {
  leaflet(): LeafletApi | null
  map(): LeafletMap | null
  readers: MapReaders
  /** The ships the map shows now, in list order. */
  visibleShips(): readonly MapShipRow[]
  yards(): readonly MapYardRow[]
  showShips(): boolean
  showYards(): boolean
  /** The drawn ship entries (the focused ship's marker is not among them). */
  shipEntries(): readonly MapShipEntry[]
  /**
   * A reactive value that changes whenever the page changes its rows in place (a poll merge, a new load), so
   * views of the live rows read again.
   */
  revision(): unknown
}

/** Flights to a ship or a yard: zoom and duration in seconds. */
export const FLY_ZOOM = 12
export const FLY_SECONDS = 1.5

/** Flies the map to a point at zoom 12 over 1.5 s; false when there is no map. */
export function flyTo(context: FleetMapContext, point: LatLng): boolean {
  const map = context.map()
  if (!map) return false
  map.flyTo([point.lat, point.lng], FLY_ZOOM, { duration: FLY_SECONDS })
  return true
}

/** A field as text for display and comparison: null, missing and blank give the empty text. */
export function fieldText(value: unknown): string {
  if (value === null || value === undefined) return ''
  return String(value).trim()
}
