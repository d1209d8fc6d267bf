// Small helpers that the map page's search, side panel, context menu, past track and position form share: the
// flight to a ship or a yard, and a row field read as text.
import type { LatLngPoint } from './fleetPositions'
import type { FleetMapState } from './fleetMapState'

/** Flights to a ship or a yard: zoom and duration in seconds. */
export const FLY_ZOOM = 12
export const FLY_SECONDS = 1.5

/** Flies the map to a point at zoom 12 over 1.5 s; false when there is no map. */
export function flyTo(state: FleetMapState, point: LatLngPoint): boolean {
  const map = state.map.value
  if (!map) return false
  map.flyTo([point.lat, point.lng], FLY_ZOOM, { duration: FLY_SECONDS })
  return true
}

/** A field as text for display and comparison: null, missing and blank give the empty text. */
export function fieldText(value: unknown): string {
  if (value === null || value === undefined) return ''
  return String(value).trim()
}
