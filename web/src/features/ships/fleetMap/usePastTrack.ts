// The past track of the panel's ship: loaded from the older API for the chosen span, drawn as an orange line,
// and played back by an arrow that steps from point to point. A reply that arrives after the panel closed, the
// ship changed or a newer load started is dropped, so one ship's track never shows under another.
import { computed, ref, shallowRef } from 'vue'
import type * as Leaflet from 'leaflet'
import { serviceBody } from '@/shell/service/serviceJson'
import { API_BASE_V1, requireBase } from '@/shell/service/baseUrls'
import { arrowSvg } from './shipIcons'
import { toFiniteNumber, type ShipPosition } from './fleetPositions'
import type { FleetMapState } from './fleetMapState'
import { fieldText } from './mapContext'
import {
  START_SPAN_INDEX,
  START_SPEED,
  TRACK_SPANS_HOURS,
  pastTrackPoints,
  pastTrackRequestBody,
  playbackStepMs,
  type PastTrackPoint,
} from './pastTrack'

export const TRACK_COLOUR = '#ff9e35'
export const TRACK_FAILED = 'Kunne ikke hente historisk rute.'

/** The playback arrow: the ship arrow at 14 × 22 px in the track's orange. */
export function trackIcon(L: typeof Leaflet, heading: number): Leaflet.DivIcon {
  return L.divIcon({
    className: 'zelmo-track-marker',
    iconSize: [14, 22],
    iconAnchor: [7, 11],
    html: arrowSvg(heading, { width: 14, height: 22, fill: TRACK_COLOUR }),
  })
}

export interface TrackSelection {
  /** The panel's ship, or null while the panel is closed. */
  ship(): ShipPosition | null
  trackMode(): boolean
}

export function usePastTrack(state: FleetMapState, selection: TrackSelection) {
  const spanIndex = ref(START_SPAN_INDEX)
  const speed = ref(START_SPEED)
  const points = shallowRef<PastTrackPoint[]>([])
  const index = ref(0)
  const playing = ref(false)
  const loading = ref(false)
  const error = ref('')
  let line: Leaflet.Polyline | null = null
  let arrow: Leaflet.Marker | null = null
  let timer: ReturnType<typeof setInterval> | null = null
  /** Raised by every load and every clear; a reply of an older value is dropped. */
  let generation = 0

  state.hooks.deactivated.add(() => pause())
  state.hooks.unmounting.add(() => {
    generation++
    pause()
    removeLayers()
  })

  const spanHours = computed(() => TRACK_SPANS_HOURS[spanIndex.value])
  const currentPoint = computed(() => points.value[index.value] ?? null)

  function stopTimer(): void {
    if (timer !== null) clearInterval(timer)
    timer = null
  }

  function pause(): void {
    playing.value = false
    stopTimer()
  }

  function removeLayers(): void {
    line?.remove()
    arrow?.remove()
    line = null
    arrow = null
  }

  function pointLatLng(point: PastTrackPoint): [number, number] | null {
    const lat = toFiniteNumber(point.latitude)
    const lng = toFiniteNumber(point.longitude)
    return lat === null || lng === null ? null : [lat, lng]
  }

  function showTrackPoint(): void {
    const map = state.map.value
    const L = state.L
    const point = points.value[index.value]
    if (!map || !L || !point) return
    const at = pointLatLng(point)
    if (!at) return
    const heading = toFiniteNumber(point.trueHeading) ?? toFiniteNumber(point.courseOverGround) ?? 0
    const icon = trackIcon(L, heading)
    if (arrow) arrow.setLatLng(at).setIcon(icon)
    else arrow = L.marker(at, { icon, zIndexOffset: 2000, keyboard: false, interactive: false }).addTo(map)
    map.panTo(at, { animate: true, duration: 0.25 })
  }

  function drawPastTrack(): void {
    const map = state.map.value
    const L = state.L
    if (!map || !L || points.value.length === 0) return
    removeLayers()
    const vertices = points.value.map(pointLatLng).filter((at): at is [number, number] => at !== null)
    if (vertices.length === 0) return
    line = L.polyline(vertices, { color: TRACK_COLOUR, weight: 3, opacity: 0.82 }).addTo(map)
    map.fitBounds(line.getBounds(), { padding: [70, 70] })
    showTrackPoint()
  }

  async function loadPastTrack(): Promise<void> {
    const ship = selection.ship()
    if (!ship || fieldText(ship.mmsi) === '' || !selection.trackMode()) return
    const wanted = ++generation
    loading.value = true
    error.value = ''
    pause()
    try {
      const body = await serviceBody(`${requireBase(API_BASE_V1, 'VITE_API_BASE_V1')}/ship/past-track`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(pastTrackRequestBody(ship.mmsi, spanHours.value)),
        notJsonText: TRACK_FAILED,
      })
      if (wanted !== generation) return
      points.value = pastTrackPoints(body)
      index.value = 0
      drawPastTrack()
    } catch (failure) {
      if (wanted !== generation) return
      console.error('[Kart] Kunne ikke hente historisk rute:', failure)
      points.value = []
      index.value = 0
      error.value = (failure instanceof Error && failure.message) || TRACK_FAILED
      removeLayers()
    } finally {
      if (wanted === generation) loading.value = false
    }
  }

  function step(): void {
    if (!playing.value) return
    if (index.value < points.value.length - 1) {
      index.value += 1
      showTrackPoint()
    } else {
      pause()
    }
  }

  function startTimer(): void {
    stopTimer()
    timer = setInterval(step, playbackStepMs(speed.value))
  }

  function play(): void {
    if (points.value.length === 0) return
    stopTimer()
    playing.value = true
    if (index.value >= points.value.length - 1) index.value = 0
    showTrackPoint()
    startTimer()
  }

  function togglePlay(): void {
    if (playing.value) pause()
    else play()
  }

  function restart(): void {
    pause()
    index.value = 0
    showTrackPoint()
  }

  function setSpeed(next: number): void {
    speed.value = next
    if (playing.value) startTimer()
  }

  function clearPastTrack(): void {
    generation++
    pause()
    removeLayers()
    points.value = []
    index.value = 0
    error.value = ''
    loading.value = false
  }

  return {
    spanIndex,
    spanHours,
    speed,
    points,
    index,
    currentPoint,
    playing,
    loading,
    error,
    loadPastTrack,
    drawPastTrack,
    showTrackPoint,
    play,
    pause,
    togglePlay,
    restart,
    setSpeed,
    clearPastTrack,
  }
}

export type PastTrack = ReturnType<typeof usePastTrack>
