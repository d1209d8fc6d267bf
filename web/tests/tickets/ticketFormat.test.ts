import { describe, expect, it } from 'vitest'
import {
  activitySign,
  activityText,
  cssColour,
  documentUrl,
  recentActivity,
  registeredSystems,
  ticketDateTime,
  ticketStatusClass,
  ticketStatusLabel,
  ticketTimeAgo,
  userDisplayName,
  userInitials,
} from '@/features/tickets/ticketFormat'
import type { TicketActivity } from '@/features/tickets/ticketTypes'

const now = Date.parse('2026-06-15T12:00:00Z')
const ago = (seconds: number) => new Date(now - seconds * 1000).toISOString()
const medium = new Intl.DateTimeFormat('nb-NO', { dateStyle: 'medium', timeStyle: 'short' })

describe('ticketTimeAgo and ticketDateTime', () => {
  it.each([
    ['59 seconds', ago(59), 'nå nettopp'],
    ['59 minutes', ago(59 * 60), '59 min siden'],
    ['60 minutes', ago(3600), '1 t siden'],
    ['24 hours', ago(86_400), '1 d siden'],
    ['6 days 23 hours', ago(6 * 86_400 + 23 * 3600), '6 d siden'],
    ['7 days', ago(7 * 86_400), medium.format(now - 7 * 86_400_000)],
    ['the future', ago(-3600), 'nå nettopp'],
    ['unreadable', 'snart', '–'],
    ['missing', undefined, '–'],
  ])('%s', (_label, value, expected) => {
    expect(ticketTimeAgo(value, now)).toBe(expected)
  })

  it('gives the medium date and short time, "–" without a date', () => {
    expect(ticketDateTime('2026-06-15T12:00:00Z')).toBe(medium.format(now))
    expect([ticketDateTime(''), ticketDateTime(null), ticketDateTime('x')]).toEqual(['–', '–', '–'])
  })
})

describe('user names and initials', () => {
  it.each([
    [null, ''],
    [{ name: 'Kari Nordmann', full_name: 'K N', username: 'kari' }, 'Kari Nordmann'],
    [{ name: '', full_name: 'Per Hansen', username: 'per' }, 'Per Hansen'],
    [{ username: 'ola' }, 'ola'],
    [{ username: '' }, 'Ukjent bruker'],
  ])('display name of %j', (user, expected) => expect(userDisplayName(user)).toBe(expected))

  it.each([
    ['ola  nordmann hansen', 'ON'],
    ['', '?'],
    ['   ', '?'],
    ['kari', 'K'],
    ['øystein ås', 'ØÅ'],
  ])('initials of %j', (name, expected) => expect(userInitials(name)).toBe(expected))
})

describe('statuses and activity', () => {
  const statuses = [
    { value: 'NO_RESPONSE_FROM_CUSTOMER', label: 'Ingen svar fra kunde' },
    { value: 'OPEN', label: 'Ny sak' },
  ]
  it.each([
    ['OPEN', 'Åpen', 'status-open'],
    ['NO_RESPONSE_FROM_CUSTOMER', 'Ingen svar fra kunde', 'status-default'],
    ['PARKED', 'PARKED', 'status-default'],
    ['', '', undefined],
  ])('%s', (status, label, cls) => {
    expect([ticketStatusLabel(status, statuses), ticketStatusClass(status)]).toEqual([label, cls])
  })

  const entry = (fields: Partial<TicketActivity>): TicketActivity => ({
    id: 1,
    action: 'CREATED',
    created_at: '',
    ...fields,
  })
  it.each([
    [
      { action: 'STATUS_CHANGED', old_value: 'OPEN', new_value: 'RESOLVED' },
      'S',
      'endret status fra OPEN til RESOLVED',
    ],
    [{ action: 'STATUS_CHANGED', old_value: '' }, 'S', 'endret status fra – til –'],
    [{ action: 'ASSIGNEE_CHANGED', new_value: '' }, 'A', 'endret ansvarlig til ingen'],
    [{ action: 'PRODUCT_CHANGED', new_value: 'Thruster' }, 'P', 'endret system til Thruster'],
    [{ action: 'COMMENT_DELETED' }, '\u2212', 'slettet en oppdatering'],
    [{ action: 'RESOLVED', description: 'Løst av service' }, '✓', 'Løst av service'],
    [{ action: 'ARCHIVED' }, '•', 'ARCHIVED'],
  ])('%j', (fields, sign, text) => {
    expect([activitySign(fields.action), activityText(entry(fields))]).toEqual([sign, text])
  })

  it('keeps the 15 newest entries, unreadable times last, equal times in the service order', () => {
    const entries = Array.from({ length: 18 }, (_, i) =>
      entry({ id: i + 1, created_at: i < 2 ? 'feil' : new Date(now - (i % 8) * 60_000).toISOString() }),
    )
    const shown = recentActivity(entries).map((e) => e.id)
    expect(shown).toHaveLength(15)
    expect(shown.slice(0, 4)).toEqual([9, 17, 10, 18])
    expect(
      recentActivity(entries, 100)
        .slice(-2)
        .map((e) => e.id),
    ).toEqual([1, 2])
  })
})

describe('registered systems from po_array', () => {
  it.each([
    ['missing', undefined, []],
    ['empty text', '', []],
    [
      'a repeat with blanks and an empty produkt',
      [{ produkt: 'Thruster' }, { produkt: ' Thruster ' }, { produkt: '' }, { produkt: 'Vinsj' }],
      ['Thruster', 'Vinsj'],
    ],
    ['JSON text', '[{"produkt":"Styremaskin"},{"annet":1}]', ['Styremaskin']],
    ['text that is not JSON', '[{produkt:', []],
    ['a value that is no list', '{"produkt":"Thruster"}', []],
    ['a null item', [{ produkt: 'Thruster' }, null], []],
    ['a produkt that is no text', [{ produkt: 'Thruster' }, { produkt: 5 }], []],
    ['a null produkt is left out', [{ produkt: null }, { produkt: 'Vinsj' }], ['Vinsj']],
  ])('%s', (_label, value, expected) => expect(registeredSystems(value)).toEqual(expected))
})

describe('outside values put into styles and links', () => {
  it.each([
    ['https://docs.example/manual.pdf', 'https://docs.example/manual.pdf'],
    ['http://127.0.0.1:18500/files/a.pdf', 'http://127.0.0.1:18500/files/a.pdf'],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['/relative/path.pdf', null],
    ['', null],
    [undefined, null],
  ])('document url %j', (url, expected) => expect(documentUrl({ url })).toBe(expected))

  it('takes a colour only when the browser accepts it', () => {
    const supports = (_p: string, value: string) => /^(#[0-9a-f]{3,8}|hsl\(.*\)|red)$/i.test(value)
    globalThis.CSS = { supports } as unknown as typeof CSS
    expect([cssColour('#1abbd1'), cssColour('red;background:url(x)'), cssColour(''), cssColour(null)]).toEqual([
      '#1abbd1',
      null,
      null,
      null,
    ])
  })
})
