import { afterEach, describe, expect, it, vi } from 'vitest'

// Times are read and written in the zone the program is used in, set before any module makes a formatter.
vi.hoisted(() => {
  process.env.TZ = 'Europe/Oslo'
})
import {
  formatUserTime,
  isTruthy,
  listAdminUsers,
  normalizeAdminUser,
  shownUsers,
  updateAdminUser,
  userBody,
  userCounts,
  userFormOf,
  userInitials,
  roleLabel,
  type AdminUser,
  type UserFilter,
  type UserSort,
} from '@/features/admin/adminUsers'
import { fakeService, json } from '../support/fakeService'

afterEach(() => vi.unstubAllGlobals())

const user = (fields: Partial<AdminUser> & { username: string }): AdminUser =>
  normalizeAdminUser({ id: fields.username, is_active: true, is_admin: false, email: null, role: null, ...fields })

describe('flags from the service', () => {
  it.each([
    [true, true],
    [1, true],
    ['1', true],
    ['true', true],
    [false, false],
    [0, false],
    ['0', false],
    ['false', false],
    ['yes', false],
    ['TRUE', false],
    [null, false],
    [undefined, false],
  ])('%j counts as %s', (value, expected) => {
    expect(isTruthy(value)).toBe(expected)
    expect(normalizeAdminUser({ username: 'a', is_admin: value, is_active: value, approved: value })).toMatchObject({
      is_admin: expected,
      is_active: expected,
      ...(value !== null && value !== undefined && { approved: expected }),
    })
  })

  it('leaves an approval that is null or missing absent, and keeps other fields', () => {
    for (const raw of [
      { username: 'a', approved: null, extra: 5 },
      { username: 'a', extra: 5 },
    ]) {
      const normal = normalizeAdminUser(raw)
      expect('approved' in normal).toBe(false)
      expect(normal.extra).toBe(5)
    }
  })
})

describe('roles', () => {
  it.each([
    ['user', 'Bruker'],
    [' Admin ', 'Administrator'],
    ['montør', 'montør'],
    ['  ', 'Ingen rolle'],
    [null, 'Ingen rolle'],
  ])('%j shows as %j', (role, shown) => {
    expect(roleLabel(role)).toBe(shown)
  })

  it('a search finds a role by the name the list shows, and no missing role by "Ingen rolle"', () => {
    const users = [
      user({ username: 'Dina', role: 'user' }),
      user({ username: 'Even' }),
      user({ username: 'Frid', role: 'Lager' }),
    ]
    const names = (search: string) => shownUsers(users, search, 'all', 'name').map((u) => u.username)
    expect(names('bruker')).toEqual(['Dina'])
    expect(names('user')).toEqual(['Dina'])
    expect(names('ingen')).toEqual([])
  })
})

describe('the shown list', () => {
  const users = [
    user({
      username: 'Øyvind',
      email: 'oyvind@zelmo.no',
      role: 'montør',
      approved: true,
      last_seen_at: '2026-12-01T10:00:00Z',
    }),
    user({ username: 'Anne', email: 'ANNE@zelmo.no', approved: false, is_active: false }),
    user({ username: 'Åse', role: 'Lager', approved: undefined, is_admin: true, last_seen_at: '2026-12-01T10:00:00Z' }),
    user({ username: 'Bjørn', email: 'bjorn@x.no', approved: false, last_seen_at: 'not a time' }),
    user({ username: 'Carl', approved: true, last_seen_at: '2026-12-03T08:00:00+01:00' }),
  ]
  const names = (search: string, filter: UserFilter, sort: UserSort) =>
    shownUsers(users, search, filter, sort).map((u) => u.username)

  it.each<[string, UserFilter, UserSort, string[]]>([
    ['', 'all', 'name', ['Anne', 'Bjørn', 'Carl', 'Øyvind', 'Åse']],
    // Newest first; equal times by name; missing and unreadable times last, by name.
    ['', 'all', 'recent', ['Carl', 'Øyvind', 'Åse', 'Anne', 'Bjørn']],
    ['   ', 'all', 'name', ['Anne', 'Bjørn', 'Carl', 'Øyvind', 'Åse']],
    ['anne@', 'all', 'name', ['Anne']],
    ['  LAGER ', 'all', 'name', ['Åse']],
    // No letter folding: "o" does not find "ø".
    ['bjorn', 'all', 'name', ['Bjørn']],
    ['oyv', 'all', 'name', ['Øyvind']],
    ['byvind', 'all', 'name', []],
    ['', 'pending', 'name', ['Anne', 'Bjørn']],
    ['', 'active', 'recent', ['Carl', 'Øyvind', 'Åse', 'Bjørn']],
    ['', 'inactive', 'name', ['Anne']],
    ['', 'admin', 'name', ['Åse']],
    ['zelmo', 'pending', 'recent', ['Anne']],
  ])('search %j, filter %s, sort %s', (search, filter, sort, expected) => {
    expect(names(search, filter, sort)).toEqual(expected)
  })

  it('counts over the whole list; an absent approval is not pending', () => {
    expect(userCounts(users)).toEqual({ all: 5, pending: 2, active: 4, admin: 1 })
  })
})

describe('saving', () => {
  const form = { ...userFormOf(user({ username: 'x' })), username: '  Kari  ', email: '  ', role: ' ', password: ' p ' }

  it('trims texts, sends blanks as null, the password as typed and the approval only when asked', () => {
    expect(userBody(form, { password: true })).toEqual({
      username: 'Kari',
      email: null,
      role: null,
      is_admin: false,
      is_active: true,
      password: ' p ',
    })
    expect(userBody({ ...form, approved: true }, { approval: true })).toEqual({
      username: 'Kari',
      email: null,
      role: null,
      is_admin: false,
      is_active: true,
      approved: true,
    })
  })

  it('puts the id into the path encoded and normalises the reply', async () => {
    const calls = fakeService(() => json({ success: true, data: { id: 5, username: 'K', approved: '1' } }))
    const saved = await updateAdminUser('a/b?c', userBody(form, {}))
    expect(calls[0].method).toBe('PATCH')
    expect(calls[0].url).toMatch(/\/admin\/users\/a%2Fb%3Fc$/)
    expect(saved).toMatchObject({ id: 5, approved: true, is_admin: false })
  })

  it.each([
    [{ success: false, message: 'Nei.' }, 'Nei.'],
    [{ success: false }, 'API-kallet feilet.'],
    [{ success: true }, 'Kunne ikke hente brukere.'],
    [{ success: true, data: { rows: [] } }, 'Kunne ikke hente brukere.'],
  ])('a list reply %j fails with %j', async (reply, text) => {
    fakeService(() => json(reply))
    await expect(listAdminUsers()).rejects.toThrow(text)
  })
})

describe('texts', () => {
  it.each([
    [null, 'Aldri'],
    ['', 'Aldri'],
    ['ikke en dato', 'Ukjent'],
    ['2026-03-29T01:30:00Z', '29. mars 2026, 03:30'],
    ['2026-12-16T09:05:00', '16. des. 2026, 09:05'],
  ])('time %j reads %j', (value, text) => {
    expect(formatUserTime(value)).toBe(text)
  })

  it.each([
    ['  ola   nordmann hansen ', 'ON'],
    ['øyvind', 'Ø'],
    ['', ''],
    ['   ', ''],
  ])('initials of %j are %j', (name, initials) => {
    expect(userInitials(name)).toBe(initials)
  })
})
