// The fleet map's arrows against a real Leaflet map in jsdom: the poll merge (what moves, turns, appears and goes),
// the glide on a fake frame clock with its restart from the interim point, and the countdown after a failed poll.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import L from 'leaflet'
import { createFleetMapState, type FrameClock, type FleetMapState } from '@/features/ships/fleetMap/fleetMapState'
import { useShipMarkers } from '@/features/ships/fleetMap/useShipMarkers'
import { useFleetPolling } from '@/features/ships/fleetMap/useFleetPolling'
import type { ShipPosition } from '@/features/ships/fleetMap/fleetPositions'

const pollReply = vi.hoisted(() => ({ next: null as null | (() => Promise<unknown>) }))
vi.mock('@/features/ships/fleetMap/fleetClient', () => ({
  fetchShipPositions: vi.fn(async () => []),
  fetchYards: vi.fn(async () => []),
  pollShipPositions: vi.fn(() => pollReply.next?.() ?? Promise.resolve([])),
}))

/** Animation frames run by hand: `tick(t)` runs the frames pending at time t. */
function fakeFrames(): FrameClock & { tick: (time: number) => void; pending: () => number } {
  let id = 0
  const callbacks = new Map<number, (time: number) => void>()
  return {
    request(callback) {
      callbacks.set(++id, callback)
      return id
    },
    cancel(handle) {
      callbacks.delete(handle)
    },
    tick(time) {
      const due = [...callbacks.values()]
      callbacks.clear()
      for (const callback of due) callback(time)
    },
    pending: () => callbacks.size,
  }
}

const fresh = '2026-08-13 07:00:00'
const fleet = (): ShipPosition[] => [
  { ship_id: 1, mmsi: 1, name: 'Østbris', latitude: 60, longitude: 10, trueHeading: 10, msgtime: fresh },
  { ship_id: 2, mmsi: '2', name: 'Sjøen', latitude: 62, longitude: 6, trueHeading: 20, msgtime: fresh },
]

let state: FleetMapState
let frames: ReturnType<typeof fakeFrames>
let markers: ReturnType<typeof useShipMarkers>
let polling: ReturnType<typeof useFleetPolling>
let now: number

beforeEach(() => {
  now = new Date(2026, 7, 13, 7, 5, 0).getTime()
  frames = fakeFrames()
  state = createFleetMapState(frames)
  state.L = L
  const element = document.createElement('div')
  document.body.append(element)
  state.map.value = L.map(element).setView([61, 8], 5)
  markers = useShipMarkers(state, { openShipPage: vi.fn(), shipPageHref: () => '#', clearFocus: vi.fn() })
  polling = useFleetPolling(state, markers, { onMapRoute: () => true, afterPoll: vi.fn(), now: () => now })
  state.ownRows = fleet()
  state.ready.value = true
  markers.redrawMarkers()
})

afterEach(() => {
  polling.stopPolling()
  state.map.value?.remove()
  vi.useRealTimers()
})

const entry = (mmsi: unknown) => state.entriesByMmsi.get(String(mmsi))!
const where = (mmsi: unknown) => {
  const p = entry(mmsi).marker.getLatLng()
  return [p.lat, p.lng]
}
const svgOf = (mmsi: unknown) => (entry(mmsi).marker.options.icon as L.DivIcon).options.html as string

describe('a poll merged into the arrows', () => {
  it('neither moves nor turns an arrow whose heading alone changed', () => {
    const before = entry(1).marker.options.icon
    polling.applyPoll([{ ...fleet()[0], trueHeading: 200 }, fleet()[1]])
    expect(frames.pending()).toBe(0)
    expect(entry(1).marker.options.icon).toBe(before)
    expect(state.ownRows[0].trueHeading).toBe(200)
  })

  it('starts a move and gives a new arrow for a new time at the same place', () => {
    const marker = entry(1).marker
    polling.applyPoll([{ ...fleet()[0], trueHeading: 200, msgtime: '2026-08-13 07:04:00' }, fleet()[1]])
    expect(entry(1).marker).toBe(marker)
    expect(frames.pending()).toBe(1)
    expect(svgOf(1)).toContain('rotate(200deg)')
    frames.tick(0)
    frames.tick(9000)
    expect(where(1)).toEqual([60, 10])
    expect(frames.pending()).toBe(0)
  })

  it('takes a vanished ship off at once and brings it back without a move', () => {
    const [a, b] = fleet()
    polling.applyPoll([a])
    expect(state.entriesByMmsi.has('2')).toBe(false)
    expect(state.entries).toHaveLength(1)
    expect(state.ownRows.map((r) => r.mmsi)).toEqual([1])
    polling.applyPoll([a, { ...b, latitude: 62.5 }])
    expect(where('2')).toEqual([62.5, 6])
    expect(frames.pending()).toBe(0)
  })

  it('leaves the focused ship out of the normal arrows', () => {
    state.focusedShip.value = { ship_id: 2, name: 'Sjøen', latitude: 62, longitude: 6 }
    markers.redrawMarkers()
    expect([...state.entriesByMmsi.keys()]).toEqual(['1'])
    expect(state.focusedMarker?.getElement()?.className).toContain('focused-ship-marker')
  })
})

describe('the glide', () => {
  it('eases over 9 s and restarts from the interim point when a new position arrives', () => {
    const target = { lat: 61, lng: 12 }
    markers.animateMarker(entry(1), target)
    frames.tick(1000)
    frames.tick(1000 + 2250) // a quarter: eased 0.125
    expect(where(1)[0]).toBeCloseTo(60.125, 10)
    expect(where(1)[1]).toBeCloseTo(10.25, 10)
    frames.tick(1000 + 4000)
    const interim = where(1)
    markers.animateMarker(entry(1), { lat: 59, lng: 10 })
    expect(frames.pending()).toBe(1)
    frames.tick(20_000)
    expect(where(1)).toEqual(interim)
    frames.tick(20_000 + 4500)
    expect(where(1)[0]).toBeCloseTo((interim[0] + 59) / 2, 10)
    frames.tick(20_000 + 9000)
    expect(where(1)).toEqual([59, 10])
    expect(entry(1).animationFrame).toBeNull()
  })

  it('moves the name label with the arrow', () => {
    state.map.value!.setZoom(11, { animate: false })
    markers.updateShipLabels()
    markers.animateMarker(entry(1), { lat: 61, lng: 11 })
    frames.tick(0)
    frames.tick(9000)
    expect(entry(1).label!.getLatLng()).toEqual(entry(1).marker.getLatLng())
  })
})

describe('the countdown', () => {
  it('stays at 0 s after a failed poll until a poll succeeds', async () => {
    vi.useFakeTimers()
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    state.lastUpdateAt.value = now
    polling.startPolling()
    expect(state.countdown.value).toBe(10)
    pollReply.next = () => Promise.reject(new Error('nede'))
    for (let s = 1; s <= 10; s++) {
      now += 1000
      await vi.advanceTimersByTimeAsync(1000)
    }
    expect(errors).toHaveBeenCalledWith('[Kart] Oppdatering av posisjoner feilet:', expect.any(Error))
    now += 3000
    await vi.advanceTimersByTimeAsync(3000)
    expect(state.countdown.value).toBe(0)
    pollReply.next = () => Promise.resolve(fleet())
    now += 7000
    await vi.advanceTimersByTimeAsync(7000)
    now += 1000
    await vi.advanceTimersByTimeAsync(1000)
    expect(state.countdown.value).toBe(9)
    errors.mockRestore()
  })
})
