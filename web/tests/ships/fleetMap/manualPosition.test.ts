import { beforeEach, describe, expect, it, vi } from 'vitest'
import { authFetch } from '@/shell/service/authFetch'
import {
  BAD_COORDINATES,
  BAD_FORMAT,
  BAD_HEADING,
  DECIMAL_COMMA,
  NO_MMSI,
  checkManualPosition,
  localTimestamp,
  positionFormTexts,
  useManualPosition,
} from '@/features/ships/fleetMap/manualPosition'
import type { ShipMarkerEntry } from '@/features/ships/fleetMap/fleetMapState'
import { FakeMarker, fakeState } from './fakeMap'

vi.mock('@/shell/service/authFetch', () => ({ authFetch: vi.fn() }))
const fetchMock = vi.mocked(authFetch)

const ship = { mmsi: 257000001, name: 'Østbris' }
const iconHtml = (entry: ShipMarkerEntry) => ((entry.marker as unknown as FakeMarker).icon as { html: string }).html

describe('manual position checks', () => {
  it.each([
    ['64.847395 11.269923', '', { latitude: 64.847395, longitude: 11.269923, trueHeading: null }],
    ['  64.8, 11.2  ', '180', { latitude: 64.8, longitude: 11.2, trueHeading: 180 }],
    ['90, -180', 360, { latitude: 90, longitude: -180, trueHeading: 360 }],
    ['-90,180', 0, { latitude: -90, longitude: 180, trueHeading: 0 }],
    ['64.5N, 11.2E', ' 90 ', { latitude: 64.5, longitude: 11.2, trueHeading: 90 }],
  ])('accepts %j with heading %j', (coordinates, heading, expected) => {
    const check = checkManualPosition(coordinates, heading, '', ship)
    expect(check).toEqual({ ok: true, position: { mmsi: 257000001, msgtime: null, ...expected } })
  })

  it.each([
    ['', '', BAD_FORMAT],
    ['64.8', '', BAD_FORMAT],
    [' , ,', '', BAD_FORMAT],
    ['64,5, 11,2', '', DECIMAL_COMMA],
    ['64,5 11,2', '', DECIMAL_COMMA],
    ['64.8 11.2 5', '', DECIMAL_COMMA],
    ['90.5, 11', '', BAD_COORDINATES],
    ['64, 180.01', '', BAD_COORDINATES],
    ['nord, 11', '', BAD_COORDINATES],
    ['64, 11', 361, BAD_HEADING],
    ['64, 11', '-1', BAD_HEADING],
    ['64, 11', 'øst', BAD_HEADING],
  ])('refuses %j with heading %j: %s', (coordinates, heading, message) => {
    expect(checkManualPosition(coordinates, heading, '', ship)).toEqual({ ok: false, message })
  })

  it('checks the MMSI last, and sends the time trimmed or null', () => {
    expect(checkManualPosition('64, 11', '', '', { name: 'Uten' })).toEqual({ ok: false, message: NO_MMSI })
    expect(checkManualPosition('64, 11', 400, '', { name: 'Uten' })).toEqual({ ok: false, message: BAD_HEADING })
    const check = checkManualPosition('64, 11', '', '  2026-08-06 07:45:00 ', ship)
    expect(check.ok && check.position.msgtime).toBe('2026-08-06 07:45:00')
  })

  it('fills the form from the ship: shortest coordinates, heading and the local time', () => {
    const now = new Date(2026, 0, 2, 3, 4, 5)
    expect(localTimestamp(now)).toBe('2026-01-02 03:04:05')
    expect(positionFormTexts({ latitude: '64.10', longitude: 11, courseOverGround: 12.5 }, now)).toEqual({
      coordinates: '64.1, 11',
      heading: '12.5',
      time: '2026-01-02 03:04:05',
    })
    expect(positionFormTexts({}, now)).toMatchObject({ coordinates: '', heading: '0' })
  })
})

describe('saving a manual position', () => {
  beforeEach(() => fetchMock.mockReset())

  function formWithEntry() {
    const row: Record<string, unknown> = {
      mmsi: '257000001',
      name: 'Østbris',
      latitude: 60,
      longitude: 5,
      trueHeading: 10,
      msgtime: '2025-01-01 00:00:00',
    }
    const entry: ShipMarkerEntry = {
      ship: row,
      marker: new FakeMarker([60, 5], { icon: 'old' }) as never,
      label: new FakeMarker([60, 5]) as never,
      animationFrame: 42,
    }
    const { state, frames } = fakeState({ entries: [entry] })
    const position = useManualPosition(state)
    position.openPositionForm(row)
    return { row, entry, position, cancel: frames.cancel, state }
  }

  it('sends the position, updates the row and moves the arrow at once as a fresh green arrow', async () => {
    const { row, entry, position, cancel } = formWithEntry()
    fetchMock.mockResolvedValueOnce(new Response(JSON.stringify({ success: true }), { status: 200 }))
    Object.assign(position.form, { coordinates: '64.5 11.25', heading: '', time: '' })
    await position.saveManualPosition()
    const [address, init] = fetchMock.mock.calls[0]
    expect(address).toBe('http://127.0.0.1:18500/api/v3/ship/edit-ship/update-position')
    expect(init?.method).toBe('PUT')
    expect(JSON.parse(String(init?.body))).toEqual({
      mmsi: '257000001',
      latitude: 64.5,
      longitude: 11.25,
      trueHeading: null,
      msgtime: null,
    })
    expect(row).toMatchObject({ latitude: 64.5, longitude: 11.25, lat_lon: '64.5,11.25', trueHeading: 10 })
    expect(row.msgtime).toBe('2025-01-01 00:00:00')
    expect(cancel).toHaveBeenCalledWith(42)
    expect(entry.animationFrame).toBeNull()
    expect((entry.marker as unknown as FakeMarker).latlng).toEqual([64.5, 11.25])
    expect((entry.label as unknown as FakeMarker).latlng).toEqual([64.5, 11.25])
    expect((entry.marker as unknown as FakeMarker).icon).toMatchObject({ className: 'zelmo-ship-marker' })
    expect(iconHtml(entry)).toMatch(/rotate\(10deg\).*#00e9a3/)
    expect(position.form).toMatchObject({ open: false, coordinates: '', heading: '', time: '', saving: false })
  })

  it('takes a typed heading and time into the row', async () => {
    const { row, entry, position } = formWithEntry()
    fetchMock.mockResolvedValueOnce(new Response('{}', { status: 200 }))
    Object.assign(position.form, { coordinates: '64, 11', heading: 90, time: '2026-08-06 07:45:00' })
    await position.saveManualPosition()
    expect(row).toMatchObject({ trueHeading: 90, msgtime: '2026-08-06 07:45:00' })
    expect(iconHtml(entry)).toMatch(/rotate\(90deg\).*#00e9a3/)
  })

  it.each([
    [() => new Response(JSON.stringify({ success: false, message: 'Ukjent MMSI.' })), 'Ukjent MMSI.'],
    [() => new Response(JSON.stringify({ success: false })), 'Kunne ikke oppdatere posisjonen.'],
    [
      () => Promise.reject(new Error('Innloggingen er utløpt. Logg inn på nytt.')),
      'Innloggingen er utløpt. Logg inn på nytt.',
    ],
    [() => Promise.reject(new Error('')), 'Nettverksfeil.'],
  ])('keeps the form and its input on failure %#', async (answer, message) => {
    const { row, position } = formWithEntry()
    fetchMock.mockImplementationOnce(async () => answer())
    Object.assign(position.form, { coordinates: '64, 11', heading: '', time: 'x' })
    await position.saveManualPosition()
    expect(position.form).toMatchObject({ open: true, coordinates: '64, 11', time: 'x', error: message, saving: false })
    expect(row.latitude).toBe(60)
  })

  it('shows a check message without sending anything', async () => {
    const { position } = formWithEntry()
    Object.assign(position.form, { coordinates: '64,5, 11,2' })
    await position.saveManualPosition()
    expect(position.form.error).toBe(DECIMAL_COMMA)
    expect(fetchMock).not.toHaveBeenCalled()
  })
})
