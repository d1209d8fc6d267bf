// The map pages' tile layers. The street layer's address is a build setting (VITE_MAP_STREET_TILES, a Leaflet URL
// template); without it the page asks the stand-in's tile fixture on loopback, so tests never reach a tile service.

export const STREET_TILE_URL =
  import.meta.env.VITE_MAP_STREET_TILES?.trim() || 'http://127.0.0.1:18500/tiles/street/{z}/{x}/{y}.png'

export const STREET_ATTRIBUTION = '© OpenStreetMap'

/** Leaflet and its style sheet, fetched the first time a map is drawn and shared by every map after it. */
let leaflet: Promise<typeof import('leaflet')> | null = null

export function loadLeaflet(): Promise<typeof import('leaflet')> {
  leaflet ??= Promise.all([import('leaflet'), import('leaflet/dist/leaflet.css')])
    .then(([module]) => (module.default ?? module) as typeof import('leaflet'))
    .catch((error: unknown) => {
      leaflet = null
      throw error
    })
  return leaflet
}
