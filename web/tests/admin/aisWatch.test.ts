import { afterEach, describe, expect, it, vi } from 'vitest'

// Times are read and written in the zone the program is used in, set before any module makes a formatter.
vi.hoisted(() => {
  process.env.TZ = 'Europe/Oslo'
})
import {
  aisCoordinates,
  aisShownName,
  aisVesselStatus,
  createAisWatch,
  formatAisTime,
  isValidMmsi,
  listAisVessels,
  matchesAisSearch,
  parseAisTime,
  removeAisVessel,
  type AisWatchedVessel,
} from '@/features/admin/aisWatch'
import { fakeService, json, later } from '../support/fakeService'

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('position times', () => {
  it.each([
    ['2026-07-01T12:00:00Z', Date.UTC(2026, 6, 1, 12)],
    ['2026-07-01T12:00:00+02:00', Date.UTC(2026, 6, 1, 10)],
    // Without a zone a "T" time is local: summer time in Oslo is UTC+2, winter UTC+1.
    ['2026-07-01T12:00:00', Date.UTC(2026, 6, 1, 10)],
    ['2026-01-15T12:00:00', Date.UTC(2026, 0, 15, 11)],
    // A blank between date and time and no "T": UTC.
    ['2026-07-01 12:00:00', Date.UTC(2026, 6, 1, 12)],
    ['2026-07-01 12:00:00.250', Date.UTC(2026, 6, 1, 12, 0, 0, 250)],
    ['i går', 0],
    ['', 0],
    [null, 0],
    [undefined, 0],
  ])('%j reads as %i', (text, time) => {
    expect(parseAisTime(text)).toBe(time)
  })

  const clock = Date.UTC(2026, 6, 2, 12)
  const vessel = (fields: Partial<AisWatchedVessel>): AisWatchedVessel => ({
    mmsi: 257123456,
    enabled: true,
    ...fields,
  })
  it.each<[Partial<AisWatchedVessel>, string]>([
    [{ enabled: false, position_time: 'rubbish' }, 'Pauset'],
    [{ position_time: null }, 'Venter på posisjon'],
    [{ position_time: '2026-07-01 12:00:00' }, 'Posisjon mottatt'],
    [{ position_time: '2026-07-01 11:59:59.999' }, 'Eldre enn 24 timer'],
    [{ position_time: 'rubbish' }, 'Eldre enn 24 timer'],
  ])('%j has the status %j', (fields, status) => {
    expect(aisVesselStatus(vessel(fields), clock)).toBe(status)
  })

  it('shows time, coordinates and name, with their fallbacks', () => {
    const full = vessel({
      label: '',
      position_time: '2026-07-01 12:00:00',
      position: { name: 'HAVØRN', latitude: 62.5, longitude: -6.123456 },
    })
    expect(formatAisTime(full)).toBe('1.7.2026, 14:00:00')
    expect(aisCoordinates(full)).toBe('62.50000, -6.12346')
    expect(aisShownName(full)).toBe('HAVØRN')
    const bare = vessel({ position_time: 'x', position: null, label: null })
    expect([formatAisTime(bare), aisCoordinates(bare), aisShownName(bare)]).toEqual(['Ikke mottatt', '—', 'Uten navn'])
    expect(matchesAisSearch(bare, '2571')).toBe(true)
    expect(matchesAisSearch(full, 'havørn')).toBe(true)
    expect(matchesAisSearch(full, 'havorn')).toBe(false)
  })
})

describe('MMSI', () => {
  it.each([
    ['257123456', true],
    ['057123456', false],
    ['25712345', false],
    ['2571234567', false],
    ['25712345a', false],
    ['２５７１２３４５６', false],
    [' 257123456', false],
  ])('%j is valid: %s', (text, valid) => {
    expect(isValidMmsi(text)).toBe(valid)
  })

  it('goes into the path encoded', async () => {
    const calls = fakeService(() => json({ success: true, data: {} }))
    await removeAisVessel('25/7')
    expect(calls[0]).toMatchObject({ method: 'DELETE' })
    expect(calls[0].url).toMatch(/\/admin\/ais\/vessels\/25%2F7$/)
  })
})

describe('replies', () => {
  it.each([
    [
      { success: true, data: { vessels: [] } },
      { vessels: [], limit: 200 },
    ],
    [
      { success: true, data: { vessels: [], limit: 3 } },
      { vessels: [], limit: 3 },
    ],
  ])('%j gives %j', async (reply, list) => {
    fakeService(() => json(reply))
    await expect(listAisVessels()).resolves.toEqual(list)
  })

  it.each([
    [{ success: true, data: null }, 'AIS-tjenesten svarte ikke som forventet.'],
    [{ success: true }, 'AIS-tjenesten svarte ikke som forventet.'],
    [{ success: false, message: 'Nede.' }, 'Nede.'],
  ])('%j fails with %j', async (reply, text) => {
    fakeService(() => json(reply))
    await expect(listAisVessels()).rejects.toThrow(text)
  })
})

describe('one request at a time', () => {
  it('skips refresh ticks while a change runs, and moves the clock only at ticks', async () => {
    vi.useFakeTimers({ now: Date.UTC(2026, 6, 1, 12) })
    const held = later<Response>()
    let lists = 0
    const calls = fakeService((call) => {
      if (call.method === 'GET') return json({ success: true, data: { vessels: [{ mmsi: ++lists, enabled: true }] } })
      return held.promise
    })
    const watch = createAisWatch()
    watch.start()
    await vi.advanceTimersByTimeAsync(0)
    expect(watch.state.list?.vessels[0].mmsi).toBe(1)
    const startClock = watch.state.clock

    const change = watch.applyAisChange(() => removeAisVessel(1), 'Fjernet.')
    expect(watch.state.saving).toBe(true)
    // A load and a second change are refused while the change runs, also the tick's load.
    await watch.loadAisList()
    await watch.applyAisChange(() => removeAisVessel(2), 'Nei.')
    await vi.advanceTimersByTimeAsync(30_000)
    expect(watch.state.clock).toBe(startClock + 30_000)
    expect(calls.map((c) => c.method)).toEqual(['GET', 'DELETE'])

    held.resolve(json({ success: true, data: {} }))
    await change
    expect(watch.state).toMatchObject({ saving: false, success: 'Fjernet.', error: '' })
    expect(watch.state.list?.vessels[0].mmsi).toBe(2)

    // The next tick loads in the background.
    await vi.advanceTimersByTimeAsync(30_000)
    expect(calls.map((c) => c.method)).toEqual(['GET', 'DELETE', 'GET', 'GET'])
    watch.stop()
    await vi.advanceTimersByTimeAsync(60_000)
    expect(calls).toHaveLength(4)
  })

  it('keeps the list and shows the failure of a change whose follow-up list fails', async () => {
    let failList = false
    fakeService((call) => {
      if (call.method !== 'GET') return json({ success: true, data: {} })
      return failList ? json({ message: 'Tjenesten er nede.' }, 503) : json({ success: true, data: { vessels: [] } })
    })
    const watch = createAisWatch()
    await watch.loadAisList()
    const before = watch.state.list
    failList = true
    const emptied = vi.fn()
    await watch.applyAisChange(() => removeAisVessel(1), 'Fjernet.', emptied)
    expect(watch.state).toMatchObject({ error: 'Tjenesten er nede.', success: '', saving: false })
    expect(watch.state.list).toBe(before)
    expect(emptied).toHaveBeenCalledOnce()
    // A background load that fails replaces the text; a successful one clears it.
    await watch.loadAisList(true)
    expect(watch.state.error).toBe('Tjenesten er nede.')
    failList = false
    await watch.loadAisList(true)
    expect(watch.state.error).toBe('')
  })
})
