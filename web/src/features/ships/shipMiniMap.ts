// The ship page's small map: the last position at zoom 7 on the street layer, one arrow marker turned by the
// heading, and a popup with the name (escaped) and the coordinates. Leaflet is fetched when the first map is drawn.
import type { Map as LeafletMap } from 'leaflet'
import { escapeHtml } from '@/lib/escapeHtml'
import { STREET_ATTRIBUTION, STREET_TILE_URL, loadLeaflet } from '@/lib/mapTiles'
import { finiteNumber, shipPosition, type ShipInfo } from './shipInfo'

export const MINI_MAP_ZOOM = 7

/** The popup's HTML: the name in bold (or "Ukjent skip"), a line break, and the position with five decimals. */
export function shipPopupHtml(name: string | null | undefined, lat: number, lon: number): string {
  return `<b>${escapeHtml(name || 'Ukjent skip')}</b><br>${lat.toFixed(5)}, ${lon.toFixed(5)}`
}

/** The marker's arrow, turned by the heading in degrees (0 when it is missing or not a number). */
export function shipArrowHtml(heading: unknown): string {
  const degrees = finiteNumber(heading) ?? 0
  return (
    `<svg width="20" height="28" viewBox="0 0 20 30" style="transform: rotate(${degrees}deg)">` +
    '<path d="M10 1 L19 28 L10 22 L1 28 Z" fill="hsl(214, 84%, 56%)" stroke="white" stroke-width="1.5"/></svg>'
  )
}

/**
 * Draws the map into `container`, or nothing when the ship has no position. The caller removes the returned map
 * (and any map drawn before) when it draws again or goes away; `stillWanted` is asked once Leaflet has arrived.
 */
export async function drawShipMap(
  container: HTMLElement,
  info: ShipInfo,
  stillWanted: () => boolean,
): Promise<LeafletMap | null> {
  const position = shipPosition(info)
  if (!position) return null
  const L = await loadLeaflet()
  if (!stillWanted() || !container.isConnected) return null
  container.replaceChildren()
  const map = L.map(container).setView([position.lat, position.lon], MINI_MAP_ZOOM)
  L.tileLayer(STREET_TILE_URL, { subdomains: 'abc', attribution: STREET_ATTRIBUTION }).addTo(map)
  const icon = L.divIcon({
    className: 'ship-marker',
    iconSize: [28, 34],
    iconAnchor: [14, 17],
    html: shipArrowHtml(info.trueHeading),
  })
  // The marker is a button (it opens the popup): its name is the ship's.
  L.marker([position.lat, position.lon], { icon, title: info.name || 'Ukjent skip' })
    .bindPopup(shipPopupHtml(info.name, position.lat, position.lon))
    .addTo(map)
  let removed = false
  map.on('unload', () => (removed = true))
  setTimeout(() => {
    if (!removed) map.invalidateSize()
  }, 100)
  return map
}
