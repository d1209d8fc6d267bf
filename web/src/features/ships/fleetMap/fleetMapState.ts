// The fleet map page's shared state. The map, the marker layers, the loading and polling, the focus and the page's
// other tools (search, ship panel, context menu, past track, manual position) all read and change this one object;
// each concern lives in its own composable and takes the state as its first argument.
import { ref, shallowRef, type Ref, type ShallowRef } from 'vue'
import type * as Leaflet from 'leaflet'
import type { ShipInfo } from '../shipInfo'
import type { ShipCanvasLayer } from './shipCanvasLayer'
import {
  mmsiText,
  visibleShips as visibleShipsOf,
  type FleetMode,
  type ShipPosition,
  type YardPosition,
} from './fleetPositions'

/** One ship drawn from the ship lists. `ship` is the row object itself, so merges of later polls show through. */
export interface ShipMarkerEntry {
  ship: ShipPosition
  marker: Leaflet.Marker
  label: Leaflet.Marker | null
  animationFrame: number | null
}

/** Where a ship marker was clicked, right-clicked or hovered, for the page's tools. */
export interface ShipMarkerEvent {
  ship: ShipPosition
  /** The marker's entry, or null for the focused ship's own marker and for arrows on the all-ships canvas. */
  entry: ShipMarkerEntry | null
  focused: boolean
  /** The pointer's window position (clientX, clientY) when there was a pointer. */
  x: number
  y: number
  originalEvent: MouseEvent | null
}

/** Animation frames; the tests hand in a fake clock. */
export interface FrameClock {
  request: (callback: (time: number) => void) => number
  cancel: (handle: number) => void
}

export const browserFrames: FrameClock = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
}

type Listener<T> = (value: T) => void

/** A list of listeners that the page's tools add to; each returns a function that takes it off again. */
export class Hook<T = void> {
  private listeners: Listener<T>[] = []
  add(listener: Listener<T>): () => void {
    this.listeners.push(listener)
    return () => {
      this.listeners = this.listeners.filter((l) => l !== listener)
    }
  }
  run(value: T): void {
    for (const listener of this.listeners.slice()) listener(value)
  }
  get size(): number {
    return this.listeners.length
  }
}

export interface FleetMapHooks {
  /** A plain click on a normal ship arrow (the side panel opens here). */
  shipClick: Hook<ShipMarkerEvent>
  /** A right-click on any ship arrow, the focused one included (the context menu opens here). */
  shipContextMenu: Hook<ShipMarkerEvent>
  /** The pointer entering a ship arrow. */
  shipHover: Hook<ShipMarkerEvent>
  /** The focused ship or the mode changed: the side panel closes (and with it the past track). */
  closePanel: Hook<void>
  /** The page's tab was hidden: playback pauses. */
  deactivated: Hook<void>
  /** The page is going away: playback stops, the track layers go. Runs before the map is destroyed. */
  unmounting: Hook<void>
}

export function createFleetMapState(frames: FrameClock = browserFrames) {
  const state = {
    /** Leaflet itself once loaded, and the map once built. */
    L: null as typeof Leaflet | null,
    map: shallowRef<Leaflet.Map | null>(null) as ShallowRef<Leaflet.Map | null>,
    frames,

    mode: ref<FleetMode>('own') as Ref<FleetMode>,
    recentOnly: ref(true),
    showShips: ref(true),
    showYards: ref(false),

    /** Plain arrays (thousands of rows); `rowsVersion` moves whenever they or their rows change. */
    ownRows: [] as ShipPosition[],
    allRows: [] as ShipPosition[],
    yards: [] as YardPosition[],
    rowsVersion: ref(0),
    lastUpdateAt: ref(0),

    loading: ref(false),
    ready: ref(false),
    loadGeneration: 0,
    focusGeneration: 0,
    loadError: ref(''),
    focusError: ref(''),

    focusedShipId: ref<string | null>(null),
    focusedShip: shallowRef<ShipInfo | null>(null),
    focusedLabelShown: ref(true),
    focusedMarker: null as Leaflet.Marker | null,

    /** Ship arrows drawn from the lists, in list order, and the same entries by `mmsi` as text. */
    entries: [] as ShipMarkerEntry[],
    entriesByMmsi: new Map<string, ShipMarkerEntry>(),
    yardMarkers: [] as Leaflet.Marker[],
    /** The all-ships mode draws its arrows on this one canvas layer instead of as entries. */
    shipCanvas: null as ShipCanvasLayer | null,

    countdown: ref(0),
    progress: ref(0),
    baseLayerName: ref(''),

    /** The search text of the map search (cleared when the map centres on the focused ship). */
    searchText: ref(''),

    hooks: {
      shipClick: new Hook<ShipMarkerEvent>(),
      shipContextMenu: new Hook<ShipMarkerEvent>(),
      shipHover: new Hook<ShipMarkerEvent>(),
      closePanel: new Hook<void>(),
      deactivated: new Hook<void>(),
      unmounting: new Hook<void>(),
    } satisfies FleetMapHooks,
  }
  return state
}

export type FleetMapState = ReturnType<typeof createFleetMapState>

/** The ships of the current mode and filter, in list order. */
export function currentVisibleShips(state: FleetMapState): ShipPosition[] {
  return visibleShipsOf({
    mode: state.mode.value,
    ownRows: state.ownRows,
    allRows: state.allRows,
    recentOnly: state.recentOnly.value,
    lastUpdateAt: state.lastUpdateAt.value,
  })
}

/** The drawn entry of a ship by its `mmsi` (compared as text). */
export function entryOfMmsi(state: FleetMapState, mmsi: unknown): ShipMarkerEntry | undefined {
  return state.entriesByMmsi.get(mmsi === null || mmsi === undefined ? '' : String(mmsi))
}

export function indexEntry(state: FleetMapState, entry: ShipMarkerEntry): void {
  state.entriesByMmsi.set(mmsiText(entry.ship), entry)
}
