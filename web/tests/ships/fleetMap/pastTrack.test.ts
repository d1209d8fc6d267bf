import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { authFetch } from '@/shell/service/authFetch'
import {
  PLAYBACK_SPEEDS,
  TRACK_SPANS_HOURS,
  days,
  formatTrackSpan,
  pastTrackPoints,
  playbackStepMs,
} from '@/features/ships/fleetMap/pastTrack'
import { usePastTrack } from '@/features/ships/fleetMap/usePastTrack'
import { useShipPanel } from '@/features/ships/fleetMap/useShipPanel'
import { fakeState } from './fakeMap'
import { waitFor } from '../../support/testTime'

vi.mock('@/shell/service/authFetch', () => ({ authFetch: vi.fn() }))
const fetchMock = vi.mocked(authFetch)

const reply = (body: unknown) => new Response(JSON.stringify(body), { status: 200 })

/** A reply held back until the test lets it go. */
function heldReply() {
  let release!: (body: unknown) => void
  const promise = new Promise<Response>((resolve) => (release = (body) => resolve(reply(body))))
  return { promise, release }
}

// Newest first, as the service sends them; the middle point has no coordinates.
const THREE_POINTS = [
  { latitude: 63.3, longitude: 10.3, trueHeading: 90, msgtime: '2026-08-06 09:00:00' },
  { latitude: null, longitude: '', courseOverGround: 45, msgtime: '2026-08-06 08:00:00' },
  { latitude: '63.1', longitude: '10.1', msgtime: '2026-08-06 07:00:00' },
]

describe('spans and speeds', () => {
  it('has the 14 spans with their texts and days', () => {
    expect(TRACK_SPANS_HOURS.map((hours) => [hours, formatTrackSpan(hours), days(hours)])).toEqual([
      [0.5, '30 min', 1],
      [1, '1 time', 1],
      [2, '2 timer', 1],
      [4, '4 timer', 1],
      [6, '6 timer', 1],
      [12, '12 timer', 1],
      [24, '1 dag', 1],
      [48, '2 dager', 2],
      [72, '3 dager', 3],
      [96, '4 dager', 4],
      [120, '5 dager', 5],
      [168, '7 dager', 7],
      [240, '10 dager', 10],
      [336, '14 dager', 14],
    ])
  })

  it('steps 700, 350, 140, 70 and 40 ms (50× held at 40)', () => {
    expect(PLAYBACK_SPEEDS.map(playbackStepMs)).toEqual([700, 350, 140, 70, 40])
  })

  it.each([
    [THREE_POINTS, 3],
    [{ success: true, data: THREE_POINTS }, 3],
    [{ success: false, message: 'Nei' }, 0],
    [{ data: { a: 1 } }, 0],
    ['tekst', 0],
    [null, 0],
  ])('reads the points of %j oldest first', (body, count) => {
    const points = pastTrackPoints(body)
    expect(points).toHaveLength(count)
    if (count) expect(points[0].msgtime).toBe('2026-08-06 07:00:00')
  })
})

describe('past track', () => {
  beforeEach(() => {
    vi.useFakeTimers()
    fetchMock.mockReset()
  })
  afterEach(() => vi.useRealTimers())

  function trackOf(ship: Record<string, unknown> = { mmsi: 257000001 }) {
    const drawn = fakeState()
    const track = usePastTrack(drawn.state, { ship: () => ship, trackMode: () => true })
    return { ...drawn, track }
  }

  it('sends the span as hours and whole days on the older API', async () => {
    const { track } = trackOf({ mmsi: '257000001' })
    fetchMock.mockImplementation(async () => reply([]))
    track.spanIndex.value = 0
    await track.loadPastTrack()
    track.spanIndex.value = 13
    await track.loadPastTrack()
    const [[address, init], [, last]] = fetchMock.mock.calls
    expect(address).toBe('http://127.0.0.1:18500/api/v1/ship/past-track')
    expect(init?.method).toBe('POST')
    expect(new Headers(init?.headers).get('Content-Type')).toBe('application/json')
    expect(JSON.parse(String(init?.body))).toEqual({ mmsi: '257000001', hours: 0.5, days: 1 })
    expect(JSON.parse(String(last?.body))).toEqual({ mmsi: '257000001', hours: 336, days: 14 })
  })

  it('plays from the oldest point to the newest, waits at the last drawn point over a point without coordinates, and starts again', async () => {
    const { track, markers, lines, map } = trackOf()
    fetchMock.mockImplementation(async () => reply(THREE_POINTS))
    await track.loadPastTrack()
    expect(track.points.value).toHaveLength(3)
    expect(lines).toHaveLength(1)
    expect(lines[0].vertices).toEqual([
      [63.1, 10.1],
      [63.3, 10.3],
    ])
    expect(lines[0].options).toEqual({ color: '#ff9e35', weight: 3, opacity: 0.82 })
    expect(map.fitBounds).toHaveBeenCalledWith(lines[0].vertices, { padding: [70, 70] })
    const arrow = markers[0]
    expect(arrow.latlng).toEqual([63.1, 10.1])

    track.setSpeed(1)
    track.play()
    const seen: [number, unknown][] = []
    for (let i = 0; i < 4; i++) {
      vi.advanceTimersByTime(700)
      seen.push([track.index.value, arrow.latlng])
    }
    expect(seen).toEqual([
      [1, [63.1, 10.1]],
      [2, [63.3, 10.3]],
      [2, [63.3, 10.3]],
      [2, [63.3, 10.3]],
    ])
    expect(track.playing.value).toBe(false)
    expect((arrow.icon as { className: string }).className).toBe('zelmo-track-marker')
    expect((arrow.icon as { html: string }).html).toContain('rotate(90deg)')

    track.togglePlay()
    expect(track.index.value).toBe(0)
    expect(arrow.latlng).toEqual([63.1, 10.1])
    expect(track.playing.value).toBe(true)
    expect(markers).toHaveLength(1)
  })

  it('keeps the index when the speed changes during playback, and "↻" pauses at the first point', async () => {
    const { track } = trackOf()
    const twenty = Array.from({ length: 20 }, (_, i) => ({ latitude: 60 + i / 100, longitude: 5 }))
    fetchMock.mockImplementation(async () => reply(twenty))
    await track.loadPastTrack()
    track.setSpeed(1)
    track.play()
    vi.advanceTimersByTime(700 * 3)
    expect(track.index.value).toBe(3)
    track.setSpeed(50)
    expect(track.index.value).toBe(3)
    vi.advanceTimersByTime(40 * 4)
    expect(track.index.value).toBe(7)
    track.restart()
    expect([track.index.value, track.playing.value]).toEqual([0, false])
    vi.advanceTimersByTime(1000)
    expect(track.index.value).toBe(0)
  })

  it('shows the failure, removes the track and logs it', async () => {
    const { track, lines, markers } = trackOf()
    fetchMock.mockResolvedValueOnce(reply(THREE_POINTS))
    await track.loadPastTrack()
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    fetchMock.mockRejectedValueOnce(new Error('Serveren svarte med HTTP 500.'))
    await track.loadPastTrack()
    expect(track.error.value).toBe('Serveren svarte med HTTP 500.')
    expect(track.points.value).toEqual([])
    expect(lines[0].removed && markers[0].removed).toBe(true)
    expect(log).toHaveBeenCalledWith('[Kart] Kunne ikke hente historisk rute:', expect.any(Error))
    fetchMock.mockResolvedValueOnce(new Response('<html>', { status: 200 }))
    await track.loadPastTrack()
    expect(track.error.value).toBe('Kunne ikke hente historisk rute.')
    log.mockRestore()
  })
})

describe('late replies', () => {
  beforeEach(() => fetchMock.mockReset())

  const shipA = { ship_id: 1, mmsi: 257000001, name: 'A' }
  const shipB = { ship_id: 2, mmsi: 257000002, name: 'B' }

  it('drops a ship record that arrives after another ship was chosen or the panel closed', async () => {
    const { state } = fakeState()
    const panel = useShipPanel(state)
    const first = heldReply()
    const second = heldReply()
    fetchMock.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise)
    const openA = panel.openShipPanel(shipA)
    const openB = panel.openShipPanel(shipB)
    second.release({ success: true, data: { ship_id: 2, ship_owner: 'Rederi B' } })
    await openB
    first.release({ success: true, data: { ship_id: 1, ship_owner: 'Rederi A' } })
    await openA
    expect(panel.shipInfo.value?.ship_owner).toBe('Rederi B')

    const third = heldReply()
    fetchMock.mockReturnValueOnce(third.promise)
    const openAgain = panel.openShipPanel(shipA)
    panel.closeShipPanel()
    third.release({ success: true, data: { ship_id: 1, ship_owner: 'Rederi A' } })
    await openAgain
    expect(panel.shipInfo.value).toBeNull()
  })

  it('drops a past track that arrives after the panel closed, the ship changed or a newer load started', async () => {
    const { state, lines } = fakeState()
    const panel = useShipPanel(state)
    fetchMock.mockImplementation(async () => reply({ success: true, data: { ship_id: 1 } }))
    await panel.openShipPanel(shipA)

    const cases: [string, () => Promise<void> | void][] = [
      ['panel closed', () => panel.closeShipPanel()],
      ['ship changed', () => panel.openShipPanel(shipB)],
      ['track mode left', () => panel.toggleTrackMode()],
    ]
    for (const [, interrupt] of cases) {
      await panel.openShipPanel(shipA)
      const held = heldReply()
      fetchMock.mockReturnValueOnce(held.promise)
      panel.toggleTrackMode()
      expect(panel.track.loading.value).toBe(true)
      await interrupt()
      held.release(THREE_POINTS)
      await waitFor(() => expect(fetchMock).toHaveBeenCalled())
      await new Promise((resolve) => setTimeout(resolve, 0))
      expect(panel.track.points.value).toEqual([])
      expect(panel.track.loading.value).toBe(false)
    }
    expect(lines).toEqual([])

    await panel.openShipPanel(shipA)
    const older = heldReply()
    const newer = heldReply()
    fetchMock.mockReturnValueOnce(older.promise).mockReturnValueOnce(newer.promise)
    panel.toggleTrackMode()
    panel.track.spanIndex.value = 13
    const reload = panel.track.loadPastTrack()
    newer.release([{ latitude: 1, longitude: 2, msgtime: 'ny' }])
    await reload
    older.release(THREE_POINTS)
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(panel.track.points.value.map((p) => p.msgtime)).toEqual(['ny'])
  })

  it('clears the track when a poll gives the selected ship another MMSI', async () => {
    const { state } = fakeState()
    const panel = useShipPanel(state)
    const ship = { ...shipA }
    fetchMock.mockResolvedValueOnce(reply({ success: true, data: { ship_id: 1 } }))
    await panel.openShipPanel(ship)
    fetchMock.mockResolvedValueOnce(reply(THREE_POINTS))
    panel.toggleTrackMode()
    await waitFor(() => expect(panel.track.points.value).toHaveLength(3))
    ship.name = 'Nytt navn'
    state.rowsVersion.value++
    await nextTick()
    expect(panel.track.points.value).toHaveLength(3)
    ship.mmsi = 257000009
    state.rowsVersion.value++
    await nextTick()
    expect(panel.track.points.value).toEqual([])
  })
})
