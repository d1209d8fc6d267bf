// The fleet map itself: Leaflet loaded on demand, the start view (the page address's `lat` and `lng`, else the
// coast of Norway), canvas preferred for vector layers, the three base layers built once each and kept by name, the
// layer switcher and zoom control at the top right, and the remembered base layer.
import type * as Leaflet from 'leaflet'
import { loadLeaflet, tileLayerSettings, type BaseLayerName, BASE_LAYER_NAMES } from '@/lib/mapTiles'
import { startViewOf } from './fleetPositions'
import type { FleetMapState } from './fleetMapState'
import { keepShipArrowsOneStop } from './shipMarkerKeys'

export const MAP_LAYER_KEY = 'zelmo-map-layer'
export const MAP_SHOW_SHIPS_KEY = 'zelmo-map-show-ships'
export const MAP_SHOW_YARDS_KEY = 'zelmo-map-show-yards'

function stored(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

/** The stored base layer, "Mørk" for anything else. */
export function storedBaseLayer(): BaseLayerName {
  const value = stored(MAP_LAYER_KEY)
  return (BASE_LAYER_NAMES as readonly string[]).includes(value ?? '') ? (value as BaseLayerName) : 'Mørk'
}

/** Ships are shown unless the key holds something other than "1"; yards only when it holds "1". */
export function storedMarkerChoices(): { ships: boolean; yards: boolean } {
  const ships = stored(MAP_SHOW_SHIPS_KEY)
  const yards = stored(MAP_SHOW_YARDS_KEY)
  return { ships: ships === null || ships === '1', yards: yards === '1' }
}

export function useFleetMap(state: FleetMapState) {
  const layers = new Map<BaseLayerName, Leaflet.TileLayer>()

  /** The named base layer, built on first use and kept. */
  function baseLayer(L: typeof Leaflet, name: BaseLayerName): Leaflet.TileLayer {
    let layer = layers.get(name)
    if (!layer) {
      const settings = tileLayerSettings(name)
      layer = L.tileLayer(settings.url, {
        attribution: settings.attribution,
        subdomains: settings.subdomains,
        keepBuffer: 8,
        updateWhenIdle: false,
        crossOrigin: true,
        maxZoom: 20,
      })
      layers.set(name, layer)
    }
    return layer
  }

  let resizeTimer: ReturnType<typeof setTimeout> | null = null
  let stopArrowKeys: (() => void) | null = null

  async function buildMap(element: HTMLElement | null, onZoomEnd: () => void): Promise<Leaflet.Map> {
    const L = await loadLeaflet()
    state.L = L
    if (!element) throw new Error('Kunne ikke finne kartelementet.')
    const view = startViewOf(window.location.search)
    const map = L.map(element, { zoomControl: false, preferCanvas: true }).setView([view.lat, view.lng], view.zoom)
    const chosen = storedBaseLayer()
    state.baseLayerName.value = chosen
    baseLayer(L, chosen).addTo(map)
    const byName = Object.fromEntries(BASE_LAYER_NAMES.map((name) => [name, baseLayer(L, name)]))
    L.control.layers(byName, undefined, { collapsed: true, position: 'topright' }).addTo(map)
    L.control.zoom({ position: 'topright' }).addTo(map)
    map.on('baselayerchange', (event: Leaflet.LayersControlEvent) => {
      state.baseLayerName.value = event.name
      try {
        localStorage.setItem(MAP_LAYER_KEY, event.name)
      } catch {
        // Storage may be full or refused; the choice then lasts only this visit.
      }
    })
    map.on('zoomend', onZoomEnd)
    stopArrowKeys = keepShipArrowsOneStop(map)
    state.map.value = map
    resizeTimer = setTimeout(() => {
      resizeTimer = null
      map.invalidateSize()
    }, 100)
    return map
  }

  function destroyMap(): void {
    if (resizeTimer !== null) clearTimeout(resizeTimer)
    const map = state.map.value
    state.map.value = null
    stopArrowKeys?.()
    stopArrowKeys = null
    if (!map) return
    map.off()
    map.remove()
    layers.clear()
  }

  return { buildMap, destroyMap, baseLayer }
}
