import { describe, expect, it } from 'vitest'
import { escapeHtml } from '@/lib/escapeHtml'
import { nameInitials } from '@/lib/initials'
import { shipTicketStatusClass, ticketStatusText } from '@/features/ships/shipClient'
import { longDateTime, relativeTime, shortDate } from '@/features/ships/shipDates'
import {
  hullTypeName,
  orderItemProduct,
  parseOrderItems,
  parsePreviousNames,
  shipPosition,
} from '@/features/ships/shipInfo'
import { shipArrowHtml, shipPopupHtml } from '@/features/ships/shipMiniMap'

const NAMES = [
  { name: 'Eldst', changed_at: '2001-03-04 10:00:00' },
  { new_name: '  Nyest  ', name: 'ignorert', changed_at: '2020-05-06 08:30:00', id: 7, status: ' approved ' },
  { name: 'Uten tid' },
  { name: 'Midt', timestamp: '2010-01-01T12:00:00Z', id: { not: 'kept' } },
  { name: '   ' },
  'ikke et objekt',
  null,
]

describe('earlier names', () => {
  it.each([
    ['a list', NAMES],
    ['JSON text', JSON.stringify(NAMES)],
  ])('reads %s newest first, with the blank-to-T rule and untimed names last', (_, raw) => {
    const names = parsePreviousNames(raw)
    expect(names.map((n) => n.name)).toEqual(['Nyest', 'Midt', 'Eldst', 'Uten tid'])
    expect(names[0]).toEqual({ id: 7, name: 'Nyest', timestamp: '2020-05-06 08:30:00', status: 'approved' })
    expect(names[1].id).toBeUndefined()
  })

  it.each([[null], [''], ['[{"name":'], ['{"name":"Objekt"}'], [{ name: 'Objekt' }], [42]])(
    'gives no names for %j',
    (raw) => expect(parsePreviousNames(raw)).toEqual([]),
  )
})

describe('order items', () => {
  const items = [{ product: 'Thruster', po: 'PO-1' }, null, false, 0, '', { produkt: 'Kran' }]
  it.each([
    ['a list', items],
    ['JSON text', JSON.stringify(items)],
  ])('reads %s without empty items', (_, raw) => {
    expect(parseOrderItems(raw)).toEqual([{ product: 'Thruster', po: 'PO-1' }, { produkt: 'Kran' }])
  })

  it.each([[null], [''], ['[{"produkt":'], ['{"product":"X"}'], [{ product: 'X' }]])('gives none for %j', (raw) =>
    expect(parseOrderItems(raw)).toEqual([]),
  )

  it('reads the product under the reader’s own key first, then the other spelling', () => {
    const both = { product: 'Engelsk', produkt: 'Norsk' }
    expect(orderItemProduct(both)).toBe('Engelsk')
    expect(orderItemProduct(both, 'produkt')).toBe('Norsk')
    expect(orderItemProduct({ produkt: ' Kran ' })).toBe('Kran')
    expect(orderItemProduct({ product: '  ' }, 'produkt')).toBeNull()
  })
})

describe('date forms', () => {
  const mark = '2000-01-01 00:00:00'
  it.each([
    [null, '–', '–'],
    ['', '–', '–'],
    ['ikke en dato', 'Ukjent', 'Ukjent'],
    [mark, 'Ukjent', 'Ukjent'],
    ['2000-01-01 00:00:59', 'Ukjent', 'Ukjent'],
    [new Date(2000, 0, 1).toISOString(), 'Ukjent', 'Ukjent'],
  ])('%j gives the long form %j and the short form %j', (value, long, short) => {
    expect(longDateTime(value)).toBe(long)
    expect(shortDate(value)).toBe(short)
  })

  it('formats other times in the locale no-NO', () => {
    const value = '2026-12-05 14:07:00'
    const date = new Date(2026, 11, 5, 14, 7)
    expect(longDateTime(value)).toBe(
      new Intl.DateTimeFormat('no-NO', { dateStyle: 'long', timeStyle: 'short' }).format(date),
    )
    expect(shortDate(value)).toBe(
      new Intl.DateTimeFormat('no-NO', { day: '2-digit', month: 'short', year: 'numeric' }).format(date),
    )
    expect(longDateTime('2000-01-01 00:01:00')).not.toBe('Ukjent')
  })

  const now = new Date(2026, 5, 15, 12, 0, 0).getTime()
  const ago = (ms: number) => new Date(now - ms).toISOString()
  it.each([
    [ago(-60_000), 'Nå nettopp'],
    [ago(59_000), 'Nå nettopp'],
    [ago(61_000), '1 min siden'],
    [ago(59 * 60_000 + 59_000), '59 min siden'],
    [ago(23 * 3_600_000 + 59 * 60_000), '23 t siden'],
    [ago(6 * 86_400_000 + 23 * 3_600_000), '6 d siden'],
    [null, ''],
    ['tull', ''],
  ])('the relative form of %j is %j', (value, text) => expect(relativeTime(value, now)).toBe(text))
})

describe('ship facts', () => {
  it.each([
    [2, 'Katamaran'],
    ['2', 'Katamaran'],
    [0, 'Lekter'],
    ['3', 'Trimaran'],
    [7, null],
    [null, null],
    ['', null],
    ['2.5', null],
  ])('hull %j is %j', (code, name) => expect(hullTypeName(code)).toBe(name))

  it.each([
    [
      { latitude: 62.5, longitude: '6.25' },
      { lat: 62.5, lon: 6.25 },
    ],
    [{ latitude: null, longitude: 6 }, null],
    [{ latitude: '', longitude: 6 }, null],
    [{ latitude: 'nord', longitude: 6 }, null],
    [{}, null],
  ])('position of %j', (info, position) => expect(shipPosition(info)).toEqual(position))

  it.each([
    ['Ola Nordmann', 'ON'],
    ['  kari   bø   admin ', 'KB'],
    ['Øystein', 'Ø'],
    ['', '?'],
    [null, '?'],
  ])('initials of %j are %j', (name, initials) => expect(nameInitials(name)).toBe(initials))
})

describe('the map popup and marker', () => {
  it('escapes the name and shows the position with five decimals', () => {
    expect(shipPopupHtml('A&B <"Kapp"> & \'C\'', 62.1, 5.123456)).toBe(
      '<b>A&amp;B &lt;&quot;Kapp&quot;&gt; &amp; &#039;C&#039;</b><br>62.10000, 5.12346',
    )
    expect(shipPopupHtml('', 1, 2)).toBe('<b>Ukjent skip</b><br>1.00000, 2.00000')
    expect(escapeHtml('&&<<')).toBe('&amp;&amp;&lt;&lt;')
  })

  it.each([
    [90, 'rotate(90deg)'],
    [null, 'rotate(0deg)'],
    ['nord', 'rotate(0deg)'],
  ])('turns the arrow by the heading %j', (heading, rotation) => expect(shipArrowHtml(heading)).toContain(rotation))
})

describe('ticket status in the ship’s ticket table', () => {
  it.each([
    ['OPEN', null, 'Ny', 'status-info'],
    ['IN_PROGRESS', '', 'Pågår', 'status-warning'],
    ['WAITING_PARTS', null, 'Venter på deler', 'status-warning'],
    ['RESOLVED', null, 'Løst', 'status-success'],
    ['CLOSED', null, 'Lukket', 'status-neutral'],
    ['NO_RESPONSE_FROM_CUSTOMER', '', 'NO_RESPONSE_FROM_CUSTOMER', 'status-neutral'],
    ['OPEN', 'Åpen sak', 'Åpen sak', 'status-info'],
  ])('%s with name %j shows %j as %s', (status, name, text, className) => {
    expect(ticketStatusText({ status, status_name: name })).toBe(text)
    expect(shipTicketStatusClass(status)).toBe(className)
  })
})
