import { describe, expect, it } from 'vitest'
import {
  buildDraft,
  defaultAssignee,
  emptyCreateForm,
  isComplete,
  matchingShips,
  matchingUsers,
  missingParts,
  missingText,
  summaryCounter,
  summaryTooLongText,
  nameInitial,
  routeShipId,
  type TicketCreateForm,
} from '@/features/tickets/ticketCreate'
import type { TicketShip, TicketUser } from '@/features/tickets/ticketTypes'

const filled = (changes: Partial<TicketCreateForm> = {}): TicketCreateForm => ({
  ...emptyCreateForm(),
  ship_id: 12,
  ship_name: 'Havørn',
  product_id: 3,
  assigned_user_id: 7,
  short_comment: 'Lekkasje',
  ...changes,
})

describe('route ship ids', () => {
  it.each([
    ['12', 12],
    [12, 12],
    ['0', null],
    ['-3', null],
    ['2.5', null],
    ['abc', null],
    ['', null],
    [null, null],
    [undefined, null],
  ])('%j gives %j', (value, expected) => expect(routeShipId(value)).toBe(expected))
})

describe('completeness', () => {
  it.each([
    ['a chosen ship, product, assignee and title', {}, true],
    ['no ship name (an id the list lacks)', { ship_name: '' }, false],
    ['no ship id', { ship_id: null }, false],
    ['an uncertain ship with a name', { ship_uncertain: true, ship_id: null }, true],
    ['an uncertain ship named with blanks only', { ship_uncertain: true, ship_id: null, ship_name: '   ' }, false],
    ['no product', { product_id: null }, false],
    ['no assignee', { assigned_user_id: null }, false],
    ['"Første ledige"', { assigned_user_id: null, assignment_mode: 'FIRST_AVAILABLE' as const }, true],
    ['priority 5', { priority: 5 }, false],
    ['a title of blanks', { short_comment: '   ' }, false],
    ['a title of 100 characters', { short_comment: 'x'.repeat(100) }, true],
    ['a title of 101 characters', { short_comment: 'x'.repeat(101) }, false],
  ])('%s: %s', (_label, changes, complete) => expect(isComplete(filled(changes))).toBe(complete))
})

describe('what is missing', () => {
  it.each([
    ['nothing', {}, ''],
    ['the empty form', emptyCreateForm(), 'Mangler fartøy, produkt, ansvarlig og kort kommentar.'],
    ['the product', { product_id: null }, 'Mangler produkt.'],
    ['ship and title', { ship_name: '', short_comment: ' ' }, 'Mangler fartøy og kort kommentar.'],
    ['a summary over the service’s 20 000', { summary: 'x'.repeat(20_001) }, 'Mangler kortere oppsummering.'],
  ])('%s: %j', (_label, changes, text) => {
    const form = filled(changes)
    expect(missingText(missingParts(form))).toBe(text)
    expect(isComplete(form)).toBe(text === '')
  })

  it('counts the summary against its limit and words a summary over it', () => {
    expect(summaryCounter('x'.repeat(1234))).toBe('1\u00a0234 / 20\u00a0000 tegn')
    expect(summaryTooLongText('x'.repeat(20_000))).toBe('')
    expect(summaryTooLongText('x'.repeat(200_000))).toBe(
      'Oppsummeringen er for lang: høyst 20\u00a0000 tegn, nå 200\u00a0000.',
    )
  })
})

describe('the draft', () => {
  it('sends the chosen ship, trimmed texts, and no assignment mode', () => {
    const draft = buildDraft(filled({ short_comment: '  Lekkasje  ', summary: '  Olje  ', priority: 4 }))
    expect(draft).toEqual({
      ship_id: 12,
      ship_name: 'Havørn',
      ship_uncertain: false,
      ship_identification_info: null,
      product_id: 3,
      priority: 4,
      assigned_user_id: 7,
      short_comment: 'Lekkasje',
      summary: 'Olje',
    })
    expect('assignment_mode' in draft).toBe(false)
  })

  it.each([
    ['empty hints', '   ', null],
    ['hints', '  Rødt arbeidsfartøy ', 'Rødt arbeidsfartøy'],
  ])('an uncertain ship with %s sends no ship id', (_label, hints, sent) => {
    const draft = buildDraft(
      filled({ ship_uncertain: true, ship_id: 99, ship_name: ' Ukjent tråler ', ship_identification_info: hints }),
    )
    expect([draft.ship_id, draft.ship_name, draft.ship_identification_info]).toEqual([null, 'Ukjent tråler', sent])
  })

  it('"Første ledige" sends no assignee', () => {
    expect(buildDraft(filled({ assignment_mode: 'FIRST_AVAILABLE', assigned_user_id: null })).assigned_user_id).toBe(
      null,
    )
  })

  it('hints of a ship from the list are never sent', () => {
    expect(buildDraft(filled({ ship_identification_info: 'rest' })).ship_identification_info).toBe(null)
  })
})

describe('choosers and defaults', () => {
  const ships: TicketShip[] = [
    { ship_id: 12, name: 'Havørn', yard_1: 'Ulstein', build_number_1: 'U-311', ship_owner: 'Nordhav' },
    { ship_id: 14, name: 'Polarlys', yard_2: 'Tersan', build_number_2: '88' },
    { ship_id: 120, name: 'Sjøbris' },
  ]
  const users: TicketUser[] = [
    { id: 1, username: 'kari', email: 'kari@zelmo.no' },
    { id: 2, username: 'per', email: null, is_current_user: 'true' as unknown as boolean },
    { id: 3, username: 'ola', email: 'ola@zelmo.no', is_current_user: true },
  ]

  it.each([
    ['', [12, 14, 120]],
    ['12', [12, 120]],
    ['u-311', [12]],
    ['TERSAN 88', [14]],
    ['havorn', []],
    ['  nordhav ', [12]],
  ])('the ship search "%s" finds %j', (search, ids) => {
    expect(matchingShips(ships, search).map((s) => s.ship_id)).toEqual(ids)
  })

  it('the user search looks in user name and e-mail', () => {
    expect(matchingUsers(users, 'ola@').map((u) => u.id)).toEqual([3])
    expect(matchingUsers(users, 'zelmo').map((u) => u.id)).toEqual([1, 3])
  })

  it('the default assignee is the user marked exactly true as the current one', () => {
    expect(defaultAssignee(users)?.id).toBe(3)
    expect(defaultAssignee(users.slice(0, 2))).toBeUndefined()
  })

  it.each([
    ['  øystein', 'Ø'],
    ['', '?'],
    [undefined, '?'],
  ])('the initial of %j is %s', (name, initial) => expect(nameInitial(name)).toBe(initial))
})
