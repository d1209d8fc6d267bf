import { describe, expect, it, vi } from 'vitest'
import { loadBoardLists, type BoardClient } from '@/features/tickets/boardLoad'
import type { Ticket } from '@/features/tickets/ticketTypes'

const t = (id: number, status = 'OPEN') => ({ id, status }) as Ticket
type Outcome = unknown[] | Error | string

function client(outcomes: Record<string, Outcome>): BoardClient & { calls: string[] } {
  const calls: string[] = []
  const answer = (name: string) => {
    calls.push(name)
    const outcome = outcomes[name] ?? []
    return outcome instanceof Error || typeof outcome === 'string' ? Promise.reject(outcome) : Promise.resolve(outcome)
  }
  return {
    calls,
    listTickets: vi.fn((options?: { group?: string }) => answer(options?.group ?? 'ALL')) as never,
    listTicketShips: vi.fn(() => answer('ships')) as never,
    listTicketUsers: vi.fn(() => answer('users')) as never,
    listTicketStatuses: vi.fn(() => answer('statuses')) as never,
  }
}

describe('one board load', () => {
  it('asks for the six lists at once in order and merges the ticket lists', async () => {
    const c = client({ NEW: [t(1), t(2, 'RESOLVED')], ACTIVE: [t(3, 'IN_PROGRESS')], ARCHIVE: [t(2, 'CLOSED')] })
    const result = await loadBoardLists(c)
    expect(c.calls).toEqual(['NEW', 'ACTIVE', 'ARCHIVE', 'ships', 'users', 'statuses'])
    expect(result).toMatchObject({ ok: true, partial: false })
    if (result.ok)
      expect(result.tickets.map((x) => [x.id, x.status])).toEqual([
        [1, 'OPEN'],
        [2, 'CLOSED'],
        [3, 'IN_PROGRESS'],
      ])
  })

  it.each([
    [
      'the first failed ticket list in order decides',
      { ARCHIVE: Error('C'), ACTIVE: Error('B') },
      { ok: false, error: 'B' },
    ],
    ['a failure without an error object', { NEW: 'nei' }, { ok: false, error: 'Kunne ikke hente supportsaker.' }],
    ['an error without text', { NEW: Error('') }, { ok: false, error: 'Kunne ikke hente supportsaker.' }],
    ['a failed users list alone', { users: Error('x') }, { ok: true, partial: true, users: [] }],
    [
      'a failed ships list with a failed ticket list',
      { ships: Error('x'), NEW: Error('Nede.') },
      { ok: false, error: 'Nede.' },
    ],
  ])('%s', async (_label, outcomes, expected) => {
    expect(await loadBoardLists(client(outcomes as Record<string, Outcome>))).toMatchObject(expected)
  })
})
