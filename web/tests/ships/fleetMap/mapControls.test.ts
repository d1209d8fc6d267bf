import { describe, expect, it, vi } from 'vitest'
import { mapSearchSuggestions } from '@/features/ships/fleetMap/mapSearch'
import { useMapSearch } from '@/features/ships/fleetMap/useMapSearch'
import { SEARCH_SETTLE_MS } from '@/lib/settledText'
import { panelDetails, type ShipPanelView } from '@/features/ships/fleetMap/shipPanel'
import { clampMenuPosition, useShipContextMenu } from '@/features/ships/fleetMap/useShipContextMenu'
import { handleMapEscape } from '@/features/ships/fleetMap/mapEscape'
import type { ShipInfo } from '@/features/ships/shipInfo'
import { fakeState } from './fakeMap'
import { waitFor } from '../../support/testTime'

const names = (rows: { name?: unknown }[]) => rows.map((row) => row.name)

describe('map search', () => {
  const ships = [
    { name: 'Østbris', mmsi: 1 },
    { name: 'Oestbris', mmsi: 2 },
    { name: 'Vestbris', mmsi: 3 },
    { name: 'Nord Kapp', mmsi: 4 },
    { name: 'Nordkapp', mmsi: 5 },
    { name: 'Kapp Nord', mmsi: 6 },
    { name: '   ', mmsi: 7 },
    { mmsi: 8 },
  ]
  const yards = [{ name: 'Ørnes Båtbyggeri' }, { name: 'Nordverft' }]

  it.each([
    ['ost', ['Østbris', 'Oestbris']],
    ['  ØST  ', ['Østbris', 'Oestbris']],
    ['nord ka', ['Nord Kapp']],
    ['bris', ['Østbris', 'Oestbris', 'Vestbris']],
    ['', []],
    ['   ', []],
    ['(', []],
  ])('"%s" suggests %j', (text, expected) => {
    const found = mapSearchSuggestions(text, { ships, yards, showShips: true, showYards: false })
    expect(names(found.ships)).toEqual(expected)
    expect(found.yards).toEqual([])
  })

  it('suggests yards only while yard markers are shown, and ships only while ship markers are', () => {
    const both = mapSearchSuggestions('nord', { ships, yards, showShips: true, showYards: true })
    expect(names(both.yards)).toEqual(['Nordverft'])
    const yardsOnly = mapSearchSuggestions('nord', { ships, yards, showShips: false, showYards: true })
    expect(yardsOnly.ships).toEqual([])
    expect(names(yardsOnly.yards)).toEqual(['Nordverft'])
  })

  it('keeps the first 12 matches of each list in list order', () => {
    const many = Array.from({ length: 30 }, (_, i) => ({ name: `Havbris ${i}` }))
    const found = mapSearchSuggestions('bris', { ships: many, yards: many, showShips: true, showYards: true })
    expect(names(found.ships)).toEqual(names(many.slice(0, 12)))
    expect(names(found.yards)).toEqual(names(many.slice(0, 12)))
  })

  it('flies to a chosen ship at zoom 12 and empties the text; a ship without position leaves the list open', () => {
    const rows = [{ name: 'Østbris', latitude: 63.4, longitude: 10.4 }, { name: 'Østvind' }]
    const { state, map } = fakeState({ ownRows: rows })
    vi.useFakeTimers()
    const search = useMapSearch(state)
    search.searchText.value = 'øst'
    expect(search.suggestionsShown.value).toBe(false)
    vi.advanceTimersByTime(SEARCH_SETTLE_MS)
    vi.useRealTimers()
    expect(search.suggestionsShown.value).toBe(true)
    search.chooseShip(rows[1])
    expect(map.flyTo).not.toHaveBeenCalled()
    expect(search.searchText.value).toBe('øst')
    search.chooseShip(rows[0])
    expect(map.flyTo).toHaveBeenCalledWith([63.4, 10.4], 12, { duration: 1.5 })
    expect(search.searchText.value).toBe('')
    expect(search.suggestionsShown.value).toBe(false)
  })
})

describe('ship panel details', () => {
  const value = (view: ShipPanelView, label: string) => view.details.find((d) => d.label === label)?.value
  const info = (fields: Partial<ShipInfo>): ShipInfo => ({ ship_id: 1, ...fields })

  it.each([
    [null, '–'],
    [undefined, '–'],
    ['', '–'],
    ['  ', '–'],
    [2, 'Katamaran'],
    ['0', 'Lekter'],
    [7, '7'],
  ])('hull %j shows %s', (hull, shown) => {
    expect(value(panelDetails({}, info({ hull: hull as never })), 'Skrog')).toBe(shown)
  })

  it.each([
    [JSON.stringify([{ id: 1, produkt: 'X' }]), ['X']],
    [
      [{ produkt: 'Thruster' }, { produkt: '  ' }, null, { product: 'Kran' }],
      ['Thruster', 'Kran'],
    ],
    ['', []],
    ['[{"produkt":', []],
    ['{"produkt":"X"}', []],
  ])('po_array %j gives the badges %j', (poArray, products) => {
    expect(panelDetails({}, info({ po_array: poArray })).products).toEqual(products)
  })

  it('reads course and speed from the live row and the rest from the record, empties as "–" and "Nei"', () => {
    const row = { speedOverGround: 12.345, courseOverGround: '181.6', mmsi: 257000001, imo: null, call_sign: 'LM1' }
    const view = panelDetails(row, null)
    expect(Object.fromEntries(view.details.map((d) => [d.label, d.value]))).toEqual({
      Rederi: '–',
      Verft: '–',
      Byggenummer: '–',
      Kurs: '182°',
      Hastighet: '12.3 knop',
      Destinasjon: '–',
      VPN: 'Nei',
      Skrog: '–',
      Design: '–',
      Dimensjoner: '– × – m',
      MMSI: '257000001',
      IMO: '–',
      Kallesignal: 'LM1',
    })
    expect(value(panelDetails({}, null), 'Kurs')).toBe('–')
    const full = panelDetails(
      {},
      info({
        yard_1: 'Nordverft',
        yard_2: '',
        build_number_1: ' ',
        build_number_2: '12',
        ship_length: 24.5,
        ship_width: 0,
      }),
    )
    expect([value(full, 'Verft'), value(full, 'Byggenummer'), value(full, 'Dimensjoner')]).toEqual([
      'Nordverft',
      '12',
      '24.5 × 0 m',
    ])
  })
})

describe('context menu', () => {
  it.each([
    [100, 100, 1400, 900, { x: 100, y: 100 }],
    [1390, 890, 1400, 900, { x: 1180, y: 600 }],
    [1180, 600, 1400, 900, { x: 1180, y: 600 }],
  ])('a right-click at %i, %i in a %i × %i window opens at %j', (x, y, width, height, expected) => {
    expect(clampMenuPosition(x, y, width, height)).toEqual(expected)
  })

  it('copies the MMSI as text and closes at once, falls back to a prompt, and does nothing without MMSI', async () => {
    const prompt = vi.fn()
    const writeText = vi.fn(() => Promise.resolve())
    const menu = useShipContextMenu(() => ({ writeText }), prompt)
    menu.openContextMenu({ name: 'Uten', mmsi: '  ' }, 10, 10)
    menu.copyMmsi()
    expect(menu.menuShip.value).not.toBeNull()
    expect(writeText).not.toHaveBeenCalled()

    menu.openContextMenu({ name: 'Østbris', mmsi: 257000001 }, 10, 10)
    menu.copyMmsi()
    expect(writeText).toHaveBeenCalledWith('257000001')
    expect(menu.menuShip.value).toBeNull()
    await Promise.resolve()
    expect(prompt).not.toHaveBeenCalled()

    writeText.mockImplementation(() => Promise.reject(new Error('NotAllowedError')))
    menu.openContextMenu({ name: 'Østbris', mmsi: 257000001 }, 10, 10)
    menu.copyMmsi()
    await waitFor(() => expect(prompt).toHaveBeenCalledWith('Kopier MMSI:', '257000001'))

    const noClipboard = useShipContextMenu(() => null, prompt)
    noClipboard.openContextMenu({ mmsi: '257000002' }, 0, 0)
    noClipboard.copyMmsi()
    expect(prompt).toHaveBeenLastCalledWith('Kopier MMSI:', '257000002')
  })
})

describe('Escape', () => {
  it('closes the form, then the menu, then the panel, one per press, and nothing while the tab is hidden', () => {
    const open = { form: true, menu: true, panel: true }
    let active = false
    let warning = false
    const layers = (['form', 'menu', 'panel'] as const).map((name) => ({
      open: () => open[name],
      close: () => (open[name] = false),
    }))
    const target = { active: () => active, warningOpen: () => warning, layers }
    const escape = new KeyboardEvent('keydown', { key: 'Escape' })
    expect(handleMapEscape(escape, target)).toBe(false)
    active = true
    warning = true
    expect(handleMapEscape(escape, target)).toBe(false)
    warning = false
    expect(handleMapEscape(new KeyboardEvent('keydown', { key: 'Enter' }), target)).toBe(false)
    const closed = []
    while (handleMapEscape(escape, target)) closed.push({ ...open })
    expect(closed).toEqual([
      { form: false, menu: true, panel: true },
      { form: false, menu: false, panel: true },
      { form: false, menu: false, panel: false },
    ])
  })
})
