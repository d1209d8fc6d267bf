// The fleet map's reading rules: positions, headings, times and ages, the 24-hour window and the reply shapes.
process.env.TZ = 'Europe/Oslo'
import { describe, expect, it } from 'vitest'
import {
  easeInOutQuad,
  formatAge,
  interimPoint,
  isStalePosition,
  mergePollRows,
  parseMsgTime,
  rowsOfReply,
  shipHeading,
  shipLatLng,
  startViewOf,
  toFiniteNumber,
  visibleShips,
  wantedShipId,
  yardLatLng,
  type ShipPosition,
} from '@/features/ships/fleetMap/fleetPositions'
import { arrowSvg, shipLabelHtml, shipTooltipHtml } from '@/features/ships/fleetMap/shipIcons'

describe('reading positions', () => {
  it.each([
    [
      { latitude: 63.4, longitude: 10.4 },
      { lat: 63.4, lng: 10.4 },
    ],
    [
      { latitude: '63.4', longitude: '10.4abc' },
      { lat: 63.4, lng: 10.4 },
    ],
    [
      { latitude: 95, longitude: 10, lat_lon: '64.5, 11.25' },
      { lat: 64.5, lng: 11.25 },
    ],
    [
      { latitude: null, lat_lon: ' 64.5 ,11.25 ' },
      { lat: 64.5, lng: 11.25 },
    ],
    [
      { latitude: 90, longitude: -180 },
      { lat: 90, lng: -180 },
    ],
    [{ latitude: 95, longitude: 10 }, null],
    [{ lat_lon: '91,10' }, null],
    [{ lat_lon: '64.5' }, null],
    [{ latitude: '', longitude: '' }, null],
    [{}, null],
  ])('shipLatLng(%j) is %j', (row, expected) => {
    expect(shipLatLng(row as ShipPosition)).toEqual(expected)
  })

  it.each([
    [
      { latitude: 95, longitude: 200 },
      { lat: 95, lng: 200 },
    ],
    [
      { latitude: 60, location: '1,2' },
      { lat: 1, lng: 2 },
    ],
    [{ location: 'x,2' }, null],
  ])('yardLatLng(%j) is %j, without a range test', (yard, expected) => {
    expect(yardLatLng(yard)).toEqual(expected)
  })

  it.each([
    [12, 12],
    ['12.5 knop', 12.5],
    [null, null],
    [undefined, null],
    ['', null],
    [Number.NaN, null],
    [Infinity, null],
    ['abc', null],
  ])('toFiniteNumber(%j) is %j', (value, expected) => expect(toFiniteNumber(value)).toBe(expected))

  it.each([
    [{ trueHeading: 90, courseOverGround: 180 }, 90],
    [{ trueHeading: null, courseOverGround: '180' }, 180],
    [{}, 0],
  ])('shipHeading(%j) is %d', (row, heading) => expect(shipHeading(row)).toBe(heading))

  it.each([
    ['12', '12'],
    ['57', '57'],
    ['0', null],
    ['012', null],
    ['abc', null],
    ['', null],
    [undefined, null],
    [['57', '58'], '57'],
  ])('the address shipId %j focuses %j', (query, wanted) => expect(wantedShipId(query)).toBe(wanted))

  it.each([
    ['?lat=63.43&lng=10.39', { lat: 63.43, lng: 10.39, zoom: 12 }],
    ['?lat=63.43', { lat: 65.5, lng: 13, zoom: 5 }],
    ['', { lat: 65.5, lng: 13, zoom: 5 }],
  ])('the start view of %j', (search, view) => expect(startViewOf(search)).toEqual(view))
})

describe('times', () => {
  const now = new Date(2026, 7, 13, 7, 45, 0).getTime()

  it('reads "YYYY-MM-DD HH:MM:SS" as local time and ISO texts as they are', () => {
    expect(parseMsgTime('2026-08-06 07:45:00')).toBe(new Date(2026, 7, 6, 7, 45, 0).getTime())
    expect(parseMsgTime('2026-08-06T07:45:00Z')).toBe(Date.UTC(2026, 7, 6, 7, 45, 0))
    expect(parseMsgTime('')).toBeNull()
    expect(parseMsgTime('i går')).toBeNull()
    expect(parseMsgTime(null)).toBeNull()
  })

  it.each([
    ['2026-08-06 07:45:00', false],
    ['2026-08-06 07:44:59', true],
    ['2026-08-13 07:44:00', false],
    [null, true],
    ['ugyldig', true],
  ])('%j is stale: %j', (msgtime, stale) => expect(isStalePosition(msgtime, now)).toBe(stale))

  it.each([
    ['2026-08-13 07:45:00', '0 sek siden'],
    ['2026-08-13 07:46:00', '0 sek siden'],
    ['2026-08-13 07:44:01', '59 sek siden'],
    ['2026-08-13 07:44:00', '1 min siden'],
    ['2026-08-13 06:45:01', '59 min siden'],
    ['2026-08-13 06:45:00', '1 t siden'],
    ['2026-08-12 07:45:01', '23 t siden'],
    ['2026-08-12 07:45:00', '1 d siden'],
    ['2026-07-14 07:45:00', '30 d siden'],
    ['ukjent', ''],
  ])('formatAge(%j) is %j', (msgtime, text) => expect(formatAge(msgtime, now)).toBe(text))
})

describe('visibleShips', () => {
  const lastUpdateAt = new Date(2026, 7, 13, 12, 0, 0).getTime()
  const at = (offsetMs: number) => {
    const d = new Date(lastUpdateAt + offsetMs)
    const two = (n: number) => String(n).padStart(2, '0')
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`
  }
  const rows: ShipPosition[] = [
    { name: 'akkurat 24 t', msgtime: at(-86_400_000) },
    { name: '24 t og 1 s', msgtime: at(-86_401_000) },
    { name: 'ved innlasting', msgtime: at(0) },
    { name: 'etter innlasting', msgtime: at(1000) },
    { name: 'uten tid' },
  ]
  const names = (list: ShipPosition[]) => list.map((r) => r.name)

  it('keeps, with the filter on, the rows dated from 24 h before the last load up to it', () => {
    expect(names(visibleShips({ mode: 'all', ownRows: [], allRows: rows, recentOnly: true, lastUpdateAt }))).toEqual([
      'akkurat 24 t',
      'ved innlasting',
    ])
  })

  it('shows every row with the filter off, and the own fleet unfiltered', () => {
    expect(visibleShips({ mode: 'all', ownRows: [], allRows: rows, recentOnly: false, lastUpdateAt })).toHaveLength(5)
    expect(visibleShips({ mode: 'own', ownRows: rows, allRows: [], recentOnly: true, lastUpdateAt })).toBe(rows)
  })
})

describe('rowsOfReply', () => {
  const a = { ship_id: 1 }
  const b = { ship_id: 2 }
  it.each([
    ['an array', [a, b], [a, b]],
    ['data as an array', { success: true, data: [a, b] }, [a, b]],
    ['data as an object', { success: true, data: { x: a, y: b } }, [a, b]],
    ['an object of rows', { x: a, count: 2, y: b, note: 'tekst' }, [a, b]],
    ['null', null, []],
    ['a text', 'feil', []],
  ])('reads %s', (_, body, rows) => expect(rowsOfReply(body)).toEqual(rows))
})

describe('the poll merge', () => {
  const fleet = (): ShipPosition[] => [
    { mmsi: 1, name: 'A', latitude: 63, longitude: 10, trueHeading: 10, msgtime: '2026-08-13 07:00:00' },
    { mmsi: '2', name: 'B', latitude: 64, longitude: 11, msgtime: '2026-08-13 07:00:00' },
    { mmsi: 3, name: 'C', latitude: 65, longitude: 12, msgtime: '2026-08-13 07:00:00' },
  ]

  it('moves only on a new time or new coordinates, compared as received, and copies every field', () => {
    const rows = fleet()
    const [a, b, c] = rows
    const merge = mergePollRows(rows, [
      { ...a, trueHeading: 200, speedOverGround: 9 },
      { ...b, msgtime: '2026-08-13 07:00:10' },
      { ...c, latitude: '65' },
    ])
    expect(merge.moved).toEqual([b, c])
    expect(rows[0]).toBe(a)
    expect(a.trueHeading).toBe(200)
    expect(c.latitude).toBe('65')
    expect(merge.added).toEqual([])
    expect(merge.removed).toEqual([])
  })

  it('appends new ships and removes those missing from the reply, matching mmsi as text', () => {
    const rows = fleet()
    const [a, , c] = rows
    const merge = mergePollRows(rows, [{ ...a }, { mmsi: '3', ...c, name: 'C2' }, { mmsi: 4, name: 'D' }])
    expect(rows.map((r) => r.name)).toEqual(['A', 'C2', 'D'])
    expect(merge.removed.map((r) => r.name)).toEqual(['B'])
    expect(merge.added.map((r) => r.name)).toEqual(['D'])
  })
})

describe('easing', () => {
  it.each([
    [0, 0],
    [0.25, 0.125],
    [0.5, 0.5],
    [0.75, 0.875],
    [1, 1],
  ])('easeInOutQuad(%d) is %d', (k, eased) => expect(easeInOutQuad(k)).toBeCloseTo(eased, 10))

  it('stops at the target after the whole duration', () => {
    expect(interimPoint({ lat: 60, lng: 10 }, { lat: 61, lng: 12 }, 20_000, 9000)).toEqual({ lat: 61, lng: 12 })
  })
})

describe('marker markup', () => {
  it('shows a name holding markup literally in tooltip and label', () => {
    expect(shipTooltipHtml('Kyst <b>Ø</b> & "Co"', '')).toBe(
      '<div class="ship-tooltip"><b>Kyst &lt;b&gt;Ø&lt;/b&gt; &amp; &quot;Co&quot;</b><br>Ukjent tidspunkt</div>',
    )
    expect(shipLabelHtml("O'<i>", true)).toContain('>O&#039;&lt;i&gt;</div>')
    expect(shipLabelHtml('', false)).toContain('#00e9a3">Ukjent<')
  })

  it('draws the arrow from the bottom corners to the top centre and the notch at 0.67 of the height', () => {
    expect(arrowSvg(45, { width: 14, height: 22, fill: '#00e9a3' })).toContain(
      'd="M0 22 L7 0 L14 22 L7 14.74 Z" fill="#00e9a3" stroke="#07111f" stroke-width="0.8"',
    )
  })
})
