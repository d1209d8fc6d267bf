// The map page's state for the fleet map tools' tests, with a Leaflet that only records where markers, lines and
// the view went.
import { vi } from 'vitest'
import { createFleetMapState, indexEntry, type ShipMarkerEntry } from '@/features/ships/fleetMap/fleetMapState'
import type { ShipPosition, YardPosition } from '@/features/ships/fleetMap/fleetPositions'

export class FakeMarker {
  removed = false
  constructor(
    public latlng: unknown,
    public options: { icon?: unknown } = {},
  ) {}
  get icon() {
    return this.options.icon
  }
  setLatLng(latlng: unknown) {
    this.latlng = latlng
    return this
  }
  setIcon(icon: unknown) {
    this.options.icon = icon
    return this
  }
  addTo() {
    return this
  }
  remove() {
    this.removed = true
    return this
  }
}

export interface FakeStateOptions {
  ownRows?: ShipPosition[]
  yards?: YardPosition[]
  showYards?: boolean
  entries?: ShipMarkerEntry[]
}

export function fakeState(options: FakeStateOptions = {}) {
  const frames = { request: vi.fn(() => 1), cancel: vi.fn() }
  const state = createFleetMapState(frames)
  const markers: FakeMarker[] = []
  const lines: { vertices: unknown[]; options: unknown; removed: boolean }[] = []
  state.L = {
    marker: (latlng: unknown, markerOptions: { icon?: unknown }) => {
      const marker = new FakeMarker(latlng, markerOptions)
      markers.push(marker)
      return marker
    },
    polyline: (vertices: unknown[], lineOptions: unknown) => {
      const line = {
        vertices,
        options: lineOptions,
        removed: false,
        addTo: () => line,
        remove: () => ((line.removed = true), line),
        getBounds: () => vertices,
      }
      lines.push(line)
      return line
    },
    divIcon: (iconOptions: Record<string, unknown>) => iconOptions,
  } as never
  const map = { flyTo: vi.fn(), panTo: vi.fn(), fitBounds: vi.fn() }
  state.map.value = map as never
  state.ownRows = options.ownRows ?? []
  state.yards = options.yards ?? []
  state.showYards.value = options.showYards ?? false
  for (const entry of options.entries ?? []) {
    state.entries.push(entry)
    indexEntry(state, entry)
  }
  return { state, map, markers, lines, frames }
}
