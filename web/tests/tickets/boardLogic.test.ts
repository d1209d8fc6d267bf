import { describe, expect, it } from 'vitest'
import {
  boardAbsoluteTime,
  boardInitials,
  boardLookups,
  boardPreferencesJson,
  boardRelativeTime,
  boardRow,
  boardView,
  DEFAULT_BOARD_PREFERENCES,
  mentionBadge,
  mergeTicketLists,
  readBoardPreferences,
  rowOpens,
  type BoardViewInput,
} from '@/features/tickets/boardLogic'
import type { Ticket, TicketShip, TicketStatusOption, TicketUser } from '@/features/tickets/ticketTypes'

const ticket = (id: number, fields: Partial<Ticket> = {}): Ticket => ({
  id,
  ship_id: null,
  product_id: 1,
  priority: 2,
  status: 'OPEN',
  short_comment: `Sak ${id}`,
  assigned_user_id: null,
  created_by_id: 1,
  created_at: '2026-01-01T10:00:00Z',
  ...fields,
})

const ships: TicketShip[] = [
  { ship_id: 12, name: 'Havørn', ship_owner: 'Nordsjø Rederi', yard_1: 'Vard Brattvåg', build_number_1: '871' },
  { ship_id: 13, name: 'Aalesund' },
]
const users: TicketUser[] = [
  { id: 7, username: 'kari', is_current_user: true },
  { id: 8, username: 'per' },
]
const statuses: TicketStatusOption[] = [{ value: 'WAITING_CUSTOMER', label: 'Venter på kunde' }]

function view(tickets: Ticket[], input: Partial<BoardViewInput> = {}, lists = { ships, users, statuses }) {
  const lookups = boardLookups(lists.ships, lists.users, lists.statuses)
  return boardView({
    rows: tickets.map((t) => boardRow(t, lookups)),
    currentUser: lookups.currentUser,
    ...DEFAULT_BOARD_PREFERENCES,
    ...input,
  })
}
const ids = (v: ReturnType<typeof view>) => v.groups.flatMap((g) => g.tickets.map((r) => r.ticket.id))

describe('merging the three lists and the tab split', () => {
  it('keeps one ticket per id at its first place with its last content, split by status', () => {
    const merged = mergeTicketLists([
      [ticket(1), ticket(2, { status: 'RESOLVED' })],
      [ticket(3, { status: 'IN_PROGRESS' }), ticket(4, { status: 'IN_PROGRESS', short_comment: 'aktiv' })],
      [ticket(4, { status: 'CLOSED', short_comment: 'arkiv' }), { ...ticket(1), id: '1' as unknown as number }],
    ])
    expect(merged.map((t) => [t.id, t.short_comment])).toEqual([
      ['1', 'Sak 1'],
      [2, 'Sak 2'],
      [3, 'Sak 3'],
      [4, 'arkiv'],
    ])
    const open = view(merged, { sorting: 'oldest' })
    expect([open.openCount, open.archiveCount, ids(open)]).toEqual([2, 2, ['1', 3]])
    expect(ids(view(merged, { selectedTab: 'ARCHIVE', sorting: 'oldest' }))).toEqual([2, 4])
    // A status outside the list is open.
    expect(view([ticket(9, { status: 'PARKED' })]).openCount).toBe(1)
  })
})

describe('search', () => {
  const tickets = [
    ticket(1, { ship_id: 12, assigned_user_id: 7, ticket_number: 'T-2026-001' }),
    ticket(2, { ship_id: 99, ship_name: 'Brønnbåt', status: 'WAITING_CUSTOMER', assigned_user_id: 8 }),
    ticket(3, { product_name: 'Thruster', summary: 'Støy fra girkasse' }),
    ticket(4, { ship_id: 13, assigned_user_id: 555, assigned_user_name: 'Ekstern' }),
  ]
  it.each([
    ['an assignee label of the unassigned, in capitals', 'IKKE TILDELT', [3]],
    ['the ship label of a ticket without a ship', 'ukjent fartøy', [3]],
    ["a status label from the service's list", 'Venter på kunde', [2]],
    ["the board's own status label", '  ny ', [1, 3, 4]],
    ['the owner, yard and build number of the ship', 'nordsjø rederi vard brattvåg 871', [1]],
    ['a query across the blank between values', 'sak 3 støy', [3]],
    ['o does not find ø', 'bronn', []],
    ['aa does not find å', 'vard brattvaag', []],
    ["the ticket's own ship name when the ship is unknown", 'brønnbåt', [2]],
    ["the ticket's assignee name when the user is unknown", 'ekstern', [4]],
    ['blanks alone', '   ', [1, 2, 3, 4]],
  ])('%s', (_label, searchText, expected) => {
    const v = view(tickets, { searchText, sorting: 'oldest' })
    expect(ids(v)).toEqual(expected)
    expect([v.inTab, v.shown]).toEqual([4, expected.length])
  })

  it('without the ships list the ship details drop out of the search', () => {
    expect(ids(view(tickets, { searchText: 'nordsjø' }, { ships: [], users, statuses }))).toEqual([])
  })
})

describe('only mine', () => {
  const tickets = [
    ticket(1, { assigned_user_id: 7 }),
    ticket(2, { assigned_user_id: '7' as unknown as number }),
    ticket(3, { assigned_user_id: 8 }),
    ticket(4, { assigned_user_id: null }),
    ticket(5, { assigned_user_id: undefined as unknown as null }),
  ]
  it.each([
    ['current user 7', users, [1, 2, 4, 5]],
    [
      'current user as numeric text',
      [{ id: '7' as unknown as number, username: 'k', is_current_user: true }],
      [1, 2, 4, 5],
    ],
    ['no current user known', [{ id: 7, username: 'k' }], []],
    ['no users list', [], []],
  ])('%s', (_label, userList, expected) => {
    expect(ids(view(tickets, { onlyMine: true, sorting: 'oldest' }, { ships, users: userList, statuses }))).toEqual(
      expected,
    )
  })
})

describe('sort orders', () => {
  const tickets = [
    ticket(5, { priority: 3, updated_at: '2026-03-01T00:00:00Z', ship_id: 13 }),
    ticket(2, { priority: 3, updated_at: 'ikke en dato', created_at: '2026-02-01T00:00:00Z', ship_id: 12 }),
    ticket(3, { priority: 4, created_at: '', ship_name: 'Ærfugl' }),
    ticket(1, { priority: 1, updated_at: '2026-03-01T00:00:00Z', ship_name: 'Zeta' }),
    ticket(4, { priority: 'x' as unknown as number, created_at: 'feil', ship_name: 'Øst' }),
  ]
  it.each([
    // 5 and 1 tie on time and fall back to id; 2 sorts by its created_at; 3 and 4 have no time.
    ['updated', [1, 5, 2, 3, 4]],
    ['priority', [3, 5, 2, 1, 4]],
    ['oldest', [3, 4, 1, 5, 2]],
    // nb collation: Z before Æ before Ø before Å, and "Aa" counts as Å.
    ['ship', [2, 1, 3, 4, 5]],
  ] as const)('%s', (sorting, expected) => {
    expect(ids(view(tickets, { sorting }))).toEqual(expected)
  })
})

describe('groupings', () => {
  const tickets = [
    ticket(1, { ship_id: 12, assigned_user_id: 8 }),
    ticket(2, { ship_id: null, ship_name: '', assigned_user_id: null }),
    ticket(3, { ship_id: 12, assigned_user_id: 7, status: 'OPEN' }),
    ticket(4, { status: 'RESOLVED' }),
  ]
  const shape = (v: ReturnType<typeof view>) => v.groups.map((g) => [g.key, g.label, g.tickets.map((r) => r.ticket.id)])
  it.each([
    ['none, open tab', 'none', 'OPEN', [['ALL', 'Åpne tickets', [1, 2, 3]]]],
    ['none, archive tab', 'none', 'ARCHIVE', [['ALL', 'Løst og lukket', [4]]]],
    [
      'status with only OPEN tickets keeps an empty second group',
      'status',
      'OPEN',
      [
        ['OPEN', 'Nye tickets', [1, 2, 3]],
        ['IN_PROGRESS', 'Pågående tickets', []],
      ],
    ],
    ['status, archive tab', 'status', 'ARCHIVE', [['ARCHIVE', 'Løst og lukket', [4]]]],
    [
      'ship: two groups ordered by label',
      'ship',
      'OPEN',
      [
        ['ship:12', 'Havørn', [1, 3]],
        ['ship:none', 'Ukjent fartøy', [2]],
      ],
    ],
    [
      'user: by assignee label',
      'user',
      'OPEN',
      [
        ['user:none', 'Ikke tildelt', [2]],
        ['user:7', 'kari', [3]],
        ['user:8', 'per', [1]],
      ],
    ],
  ] as const)('%s', (_label, grouping, selectedTab, expected) => {
    expect(shape(view(tickets, { grouping, selectedTab, sorting: 'oldest' }))).toEqual(expected)
  })
})

describe('times', () => {
  const clock = Date.parse('2026-06-15T12:00:00Z')
  const at = (seconds: number) => new Date(clock + seconds * 1000).toISOString()
  const rtf = new Intl.RelativeTimeFormat('nb-NO', { numeric: 'always', style: 'long' })
  it.each([
    ['59 s ago', at(-59), 'nettopp'],
    ['30 s ahead', at(30), 'om et øyeblikk'],
    ['90 s ago', at(-90), rtf.format(-1, 'minute')],
    ['one day ago, told with a number', at(-86_400), rtf.format(-1, 'day')],
    ['29 days ago', at(-29 * 86_400), rtf.format(-29, 'day')],
    ['30 days ago', at(-30 * 86_400), rtf.format(-1, 'month')],
    ['364 days ago', at(-364 * 86_400), rtf.format(-12, 'month')],
    ['365 days ago', at(-365 * 86_400), rtf.format(-1, 'year')],
    ['2 hours ahead', at(7_200), rtf.format(2, 'hour')],
    ['an unreadable time', 'i går', ''],
    ['no time', undefined, ''],
  ])('relative: %s', (_label, text, expected) => {
    expect(boardRelativeTime(text, clock)).toBe(expected)
  })

  it('absolute times in nb-NO short styles, "Ukjent dato" without one; updated_at falls back to created_at', () => {
    const fmt = new Intl.DateTimeFormat('nb-NO', { dateStyle: 'short', timeStyle: 'short' })
    expect(boardAbsoluteTime('2026-06-15T12:00:00Z')).toBe(fmt.format(clock))
    expect(boardAbsoluteTime('')).toBe('Ukjent dato')
    const row = boardRow(ticket(1, { created_at: at(-90) }), boardLookups([], [], []))
    expect(row.changeTime).toBe(at(-90))
  })
})

describe('initials and the mention badge', () => {
  it.each([
    ['Ikke tildelt', '?'],
    ['  ola   nordmann hansen ', 'ON'],
    ['kari', 'K'],
    ['ærlig øst', 'ÆØ'],
  ])('initials of %j', (label, expected) => expect(boardInitials(label)).toBe(expected))

  it.each([
    [150, { text: '99+', label: '150 uleste tagginger' }],
    [99, { text: '99', label: '99 uleste tagginger' }],
    [1, { text: '1', label: '1 uleste tagginger' }],
    [0, null],
    [-2, null],
    [2.5, null],
    ['3', null],
    [2 ** 60, null],
  ])('badge of %j', (count, expected) => expect(mentionBadge(count)).toEqual(expected))
})

describe('stored view choices', () => {
  const long = 'x'.repeat(1500)
  it.each([
    ['nothing stored', null, {}],
    ['an array', '[1,2]', {}],
    ['the text null', 'null', {}],
    ['a number', '1', {}],
    ['invalid JSON', '{"selectedTab":', {}],
    [
      'a bad sorting keeps its default while the rest applies',
      '{"selectedTab":"ARCHIVE","sorting":"navn","grouping":"ship","onlyMine":"true"}',
      { selectedTab: 'ARCHIVE', grouping: 'ship' },
    ],
    [
      'a search of 1,500 characters',
      JSON.stringify({ searchText: long, onlyMine: true }),
      { searchText: long.slice(0, 1000), onlyMine: true },
    ],
  ])('%s', (_label, stored, expected) => {
    expect(readBoardPreferences(stored)).toEqual({ ...DEFAULT_BOARD_PREFERENCES, ...expected })
  })

  it('writes exactly the five keys in their order, the search uncut', () => {
    const json = boardPreferencesJson({
      ...DEFAULT_BOARD_PREFERENCES,
      onlyMine: true,
      searchText: long,
      extra: 1,
    } as never)
    expect(Object.keys(JSON.parse(json))).toEqual(['selectedTab', 'searchText', 'grouping', 'sorting', 'onlyMine'])
    expect(JSON.parse(json).searchText).toHaveLength(1500)
  })
})

describe('opening from a row', () => {
  document.body.innerHTML = `<table><tr id="row" tabindex="0"><td id="cell"><span id="text">x</span></td>
    <td><a id="link" href="#/support/1"><b id="inlink">T-1</b></a></td><td><button id="button">b</button></td>
    <td><div id="edit" contenteditable="true">e</div></td><td><div role="listbox"><span id="inlist">o</span></div></td></tr></table>`
  const row = document.getElementById('row')!
  const el = (id: string) => document.getElementById(id)
  it.each([
    ['a click on a cell', 'text', false, '', true],
    ['Enter on the row itself', 'row', true, '', true],
    ['Enter on an element inside the row', 'cell', true, '', false],
    ['a click inside a link', 'inlink', false, '', false],
    ['a click on a button', 'button', false, '', false],
    ['a click in an editable element', 'edit', false, '', false],
    ['a click inside a listbox', 'inlist', false, '', false],
    ['a click while text is selected', 'text', false, 'Sak', false],
  ])('%s', (_label, id, enter, selection, expected) => {
    expect(rowOpens(el(id), row, enter, selection)).toBe(expected)
  })
})
