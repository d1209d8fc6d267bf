import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import {
  enrichTicket,
  fetchVisits,
  fullTime,
  initials,
  latestTickets,
  nameChangeYardText,
  dashboardRelativeTime,
  statusClass,
  statusText,
  ticketPriority,
} from '@/features/dashboard/dashboard'
import type { Ticket } from '@/features/tickets/ticketTypes'
import { signInWithFetch } from '../support/fakeService'

const HOUR = 3_600_000
const NOW = new Date(2026, 5, 15, 12, 0, 0).getTime()

function ticket(id: number, fields: Partial<Ticket> = {}): Ticket {
  return { id, status: 'OPEN', priority: 2, ...fields } as Ticket
}

describe('the latest tickets', () => {
  it('shows the 6 newest of 10 NEW and 5 ACTIVE by updated_at, else created_at, equal times in list order', () => {
    const iso = (hoursAgo: number) => new Date(NOW - hoursAgo * HOUR).toISOString()
    const newTickets = Array.from({ length: 10 }, (_, i) => ticket(i + 1, { updated_at: iso(10 + i) }))
    newTickets[7] = ticket(8, { updated_at: null, created_at: iso(1) })
    newTickets[8] = ticket(9, { updated_at: 'ikke en tid', created_at: iso(0) })
    const active = Array.from({ length: 5 }, (_, i) =>
      ticket(101 + i, { status: 'IN_PROGRESS', updated_at: iso(2 * i) }),
    )
    active[4] = ticket(105, { status: 'IN_PROGRESS', updated_at: iso(10) })
    const shown = latestTickets(newTickets, active, [])
    expect(shown.map((t) => t.id)).toEqual([101, 8, 102, 103, 104, 1])
  })

  it('takes the responsible person from the support user list before the ticket’s own fields', () => {
    const users = [{ id: 7, username: 'Siri Støa', image_url: '/u/7.png' }]
    const cases: [Partial<Ticket>, string | null, string | null][] = [
      [
        // the service may send the id as text
        {
          assigned_user_id: '7' as unknown as number,
          assigned_user_name: 'Gammelt Navn',
          assigned_user_image: '/old.png',
        },
        'Siri Støa',
        '/u/7.png',
      ],
      [{ assigned_user_id: 8, assigned_user_name: 'Per Ytre', assigned_user_image: null }, 'Per Ytre', null],
      [{ assigned_user_id: null, assigned_user_name: null }, null, null],
    ]
    for (const [fields, name, image] of cases) {
      const t = enrichTicket(ticket(1, fields), users)
      expect([t.responsible_name, t.responsible_image]).toEqual([name, image])
    }
  })

  it.each([
    [{ ship_name: 'Havørn', ship_id: 12 }, 'Havørn'],
    [{ ship_name: '', ship_id: 12 }, 'Fartøy 12'],
    [{ ship_name: null, ship_id: null }, 'Ukjent fartøy'],
    [{}, 'Ukjent fartøy'],
  ])('the ship of %j reads %s', (fields, label) => {
    expect(enrichTicket(ticket(1, fields as Partial<Ticket>), []).ship_label).toBe(label)
  })

  it.each([
    [1, 'Lav', 'hsl(142 65% 40%)'],
    [4, 'Kritisk', 'hsl(var(--destructive))'],
    [0, 'Ukjent', 'hsl(var(--muted-foreground))'],
    [5, 'Ukjent', 'hsl(var(--muted-foreground))'],
    [null, 'Ukjent', 'hsl(var(--muted-foreground))'],
  ])('priority %j is %s', (priority, name, color) => {
    expect(ticketPriority(priority)).toEqual({ name, color })
  })

  it.each([
    ['OPEN', [{ value: 'OPEN', label: 'Åpen' }], 'Åpen', 'status-new'],
    [
      'NO_RESPONSE_FROM_CUSTOMER',
      [{ value: 'NO_RESPONSE_FROM_CUSTOMER', label: '' }],
      'Ingen respons',
      'status-no-response',
    ],
    ['WAITING_PARTS', [], 'Venter på deler', 'status-waiting-parts'],
    ['ARCHIVED', [], 'ARCHIVED', 'status-closed'],
  ])('status %s shows %j with class %s', (code, statuses, text, className) => {
    expect([statusText(code, statuses), statusClass(code)]).toEqual([text, className])
  })
})

describe('times and names', () => {
  const ago = (ms: number) => new Date(NOW - ms).toISOString()
  it.each([
    [ago(59_000), 'nå'],
    [ago(-5 * 60_000), 'nå'],
    [ago(60_000), '1 min siden'],
    [ago(59 * 60_000), '59 min siden'],
    [ago(90 * 60_000), '1 t siden'],
    [ago(23 * HOUR + 59 * 60_000), '23 t siden'],
    [ago(3 * 24 * HOUR), '3 d siden'],
    [ago(7 * 24 * HOUR), '8. juni'],
    [new Date(2025, 11, 24, 10).toISOString(), '24. des. 2025'],
    [null, 'Ukjent'],
    ['i går', 'Ukjent'],
  ])('%j is %j', (value, text) => {
    expect(dashboardRelativeTime(value, NOW)).toBe(text)
  })

  it.each([
    [new Date(2026, 0, 5, 9, 7).toISOString(), '05.01.2026, 09:07'],
    [undefined, '–'],
    ['x', '–'],
  ])('full time of %j is %j', (value, text) => {
    expect(fullTime(value)).toBe(text)
  })

  it.each([
    ['  siri   støa  ', 'SS'],
    ['Øystein Åsheim Berg', 'ØÅ'],
    ['Kåre', 'K'],
    ['', '?'],
    [null, '?'],
  ])('initials of %j: %s', (name, text) => {
    expect(initials(name)).toBe(text)
  })

  it.each([
    [{ yard_1: 'Nordverft', build_number_1: '12' }, 'Nordverft · BN 12'],
    [{ yard_1: null, build_number_1: 0 }, 'BN 0'],
    [{ yard_1: 'Nordverft', build_number_1: null }, 'Nordverft'],
  ])('yard text %j', (fields, text) => {
    expect(nameChangeYardText({ id: 1, ship_id: 1, ...fields })).toBe(text)
  })
})

describe('the service calls', () => {
  const fetchMock = vi.fn<(input: string | URL | Request, init?: RequestInit) => Promise<Response>>()
  beforeEach(() => {
    fetchMock.mockReset()
    signInWithFetch(fetchMock)
  })
  afterEach(() => vi.unstubAllGlobals())

  it.each([
    ['the asked scope', 200, { success: true, data: { scope: 'all', visits: [1, 2, 3, 4, 5] } }, [1, 2, 3, 4]],
    [
      'a reply without the scope (an older service)',
      200,
      { success: true, data: { visits: [] } },
      'Besøkslisten krever oppdatert støtte i serveren.',
    ],
    [
      'another scope',
      200,
      { success: true, data: { scope: 'mine', visits: [] } },
      'Besøkslisten krever oppdatert støtte i serveren.',
    ],
    [
      'visits not a list',
      200,
      { success: true, data: { scope: 'all', visits: {} } },
      'Serveren returnerte en ugyldig besøksliste.',
    ],
    ['success false', 200, { success: false, message: 'Ingen tilgang til analyse.' }, 'Ingen tilgang til analyse.'],
    ['success false without a message', 200, { success: false }, 'Kunne ikke hente skipsbesøk.'],
  ])('visits: %s', async (_name, status, body, expected) => {
    fetchMock.mockResolvedValue(new Response(JSON.stringify(body), { status }))
    const outcome = await fetchVisits('all').then(
      (v) => v,
      (e: Error) => e.message,
    )
    expect(outcome).toEqual(expected)
    expect(String(fetchMock.mock.calls[0][0])).toBe(`${API_BASE_V3}/analytics/visits?limit=4&scope=all`)
  })
})
