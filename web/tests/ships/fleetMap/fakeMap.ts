// A stand-in for the map page in the fleet map's tests: reading rules that follow the page's, and a Leaflet
// that only records where markers, lines and the view went.
import { vi } from 'vitest'
import type {
  FleetMapContext,
  LatLng,
  LeafletApi,
  MapReaders,
  MapShipEntry,
  MapShipRow,
  MapYardRow,
} from '@/features/ships/fleetMap/mapContext'

const number = (value: unknown): number | null => {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null
  const n = Number.parseFloat(value === null || value === undefined ? '' : String(value))
  return Number.isFinite(n) ? n : null
}

export const readers: MapReaders = {
  toFiniteNumber: number,
  shipLatLng(row) {
    const lat = number(row.latitude)
    const lng = number(row.longitude)
    return lat !== null && lng !== null && Math.abs(lat) <= 90 && Math.abs(lng) <= 180 ? { lat, lng } : null
  },
  yardLatLng(yard) {
    const lat = number(yard.latitude)
    const lng = number(yard.longitude)
    return lat !== null && lng !== null ? { lat, lng } : null
  },
  shipHeading: (row) => number(row.trueHeading) ?? number(row.courseOverGround) ?? 0,
  parseMsgTime(text) {
    if (typeof text !== 'string' || text === '') return null
    const date = new Date(text.includes('T') ? text : text.replace(' ', 'T'))
    return Number.isNaN(date.getTime()) ? null : date
  },
  formatAge: (msgtime) => (msgtime ? '5 min siden' : ''),
  shipIcon: (heading, stale, focused) => ({ heading, stale, focused }) as never,
}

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

export function fakeMap() {
  const markers: FakeMarker[] = []
  const lines: { vertices: unknown[]; options: unknown; removed: boolean }[] = []
  const L = {
    marker: (latlng: unknown, options: { icon?: unknown }) => {
      const marker = new FakeMarker(latlng, options)
      markers.push(marker)
      return marker
    },
    polyline: (vertices: unknown[], options: unknown) => {
      const line = {
        vertices,
        options,
        removed: false,
        addTo: () => line,
        remove: () => ((line.removed = true), line),
        getBounds: () => vertices,
      }
      lines.push(line)
      return line
    },
    divIcon: (options: Record<string, unknown>) => options,
  } as unknown as LeafletApi
  const map = { flyTo: vi.fn(), panTo: vi.fn(), fitBounds: vi.fn() }
  return { L, map, markers, lines }
}

export interface FakeContextOptions {
  ships?: MapShipRow[]
  yards?: MapYardRow[]
  showShips?: boolean
  showYards?: boolean
  entries?: MapShipEntry[]
}

export function fakeContext(options: FakeContextOptions = {}) {
  const drawn = fakeMap()
  const context: FleetMapContext = {
    leaflet: () => drawn.L,
    map: () => drawn.map as never,
    readers,
    visibleShips: () => options.ships ?? [],
    yards: () => options.yards ?? [],
    showShips: () => options.showShips ?? true,
    showYards: () => options.showYards ?? false,
    shipEntries: () => options.entries ?? [],
    revision: () => 0,
  }
  return { context, ...drawn }
}

export const at = (lat: number, lng: number): LatLng => ({ lat, lng })
