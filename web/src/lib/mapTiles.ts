// The map pages' tile layers. Each layer's address is a build setting (VITE_MAP_STREET_TILES, VITE_MAP_DARK_TILES,
// VITE_MAP_SATELLITE_TILES, each a Leaflet URL template); without one the page asks the stand-in's tile fixture on
// loopback, so tests never reach a tile service.

import { tileTemplates } from './buildSettings'

const templates = tileTemplates(import.meta.env)

export const STREET_TILE_URL = templates.street

export const STREET_ATTRIBUTION = '© OpenStreetMap'

export const DARK_TILE_URL = templates.dark

export const SATELLITE_TILE_URL = templates.satellite

/** The fleet map's base layers, in the layer switcher's order. */
export const BASE_LAYER_NAMES = ['Lys', 'Mørk', 'Satellitt'] as const
export type BaseLayerName = (typeof BASE_LAYER_NAMES)[number]

export interface TileLayerSettings {
  url: string
  attribution: string
  subdomains: string
}

/** Address template and attribution of a base layer by its name. */
export function tileLayerSettings(name: BaseLayerName): TileLayerSettings {
  if (name === 'Lys') return { url: STREET_TILE_URL, attribution: STREET_ATTRIBUTION, subdomains: 'abc' }
  if (name === 'Satellitt') return { url: SATELLITE_TILE_URL, attribution: '© Esri', subdomains: 'abc' }
  return { url: DARK_TILE_URL, attribution: '© OpenStreetMap © CARTO', subdomains: 'abc' }
}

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
