// The stand-in's administration areas on ports of their own: rights from the user records, the page's field
// limits, the AIS list's rules, the analytics aggregate (local days and hours, literal search, range checks) and
// the review queue's field names.
process.env.TZ = 'Europe/Oslo'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startStandin, type RunningStandin } from '../standin/server'
import { dashboardOf } from '../standin/areas/adminAnalytics'
import { serviceToken } from '../support/standin'

let standin: RunningStandin
let api: string
let adminToken: string

async function call(path: string, token: string, method = 'GET', body?: unknown) {
  const reply = await fetch(api + path, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const text = await reply.text()
  return { status: reply.status, body: text ? JSON.parse(text) : null }
}

const signIn = (email: string, password: string) => serviceToken({ email, password }, standin.authBase)

beforeAll(async () => {
  standin = await startStandin({
    authPort: 0,
    apiPort: 0,
    users: [
      { email: 'kari@zelmo.no', password: 'sjef', admin: true, name: 'Kari' },
      { email: 'per@zelmo.no', password: 'sjef2', admin: true, name: 'Per' },
      { email: 'liv@zelmo.no', password: 'liv', name: 'Liv', approved: null },
    ],
  })
  api = standin.apiBase
  adminToken = await signIn('kari@zelmo.no', 'sjef')
})
afterAll(() => standin?.close())

describe('user administration', () => {
  it('lists the records that sign in, with approval null passed on', async () => {
    const { body } = await call('/v3/admin/users', adminToken)
    expect(body.data.map((u: { email: string }) => u.email)).toEqual(['kari@zelmo.no', 'per@zelmo.no', 'liv@zelmo.no'])
    expect(body.data[2]).toMatchObject({
      username: 'Liv',
      approved: null,
      is_admin: false,
      is_active: true,
      role: 'user',
    })
  })

  it.each([
    [{ username: '', email: 'a@b.no', password: 'p' }, 400, 'Navn må fylles ut.'],
    [{ username: 'x'.repeat(121), email: 'a@b.no', password: 'p' }, 400, 'Navn kan være høyst 120 tegn.'],
    [{ username: 'A', email: 'ikke-epost', password: 'p' }, 400, 'E-post er ikke en gyldig adresse.'],
    [{ username: 'A', email: 'a@b.no', role: 'r'.repeat(51), password: 'p' }, 400, 'Rolle kan være høyst 50 tegn.'],
    [{ username: 'A', email: 'a@b.no', password: '' }, 400, 'Passord må fylles ut.'],
    [{ username: 'A', email: ' LIV@zelmo.no ', password: 'p' }, 409, 'E-postadressen er allerede i bruk.'],
  ])('refuses %j', async (body, status, message) => {
    expect(await call('/v3/admin/users', adminToken, 'POST', body)).toMatchObject({ status, body: { message } })
  })

  it('makes an account that signs in, and a removed admin right counts at once', async () => {
    const made = await call('/v3/admin/users', adminToken, 'POST', {
      username: ' Nina ',
      email: 'nina@zelmo.no',
      role: null,
      is_admin: false,
      is_active: true,
      password: ' med blank ',
    })
    expect(made.body.data).toMatchObject({ username: 'Nina', role: null, approved: false })
    expect(await signIn('nina@zelmo.no', ' med blank ')).toMatch(/\./)

    const perToken = await signIn('per@zelmo.no', 'sjef2')
    expect((await call('/v3/admin/ais/vessels', perToken)).status).toBe(200)
    const per = (await call('/v3/admin/users', adminToken)).body.data.find(
      (u: { email: string }) => u.email === 'per@zelmo.no',
    )
    expect((await call(`/v3/admin/users/${per.id}`, adminToken, 'PATCH', { is_admin: false })).status).toBe(200)
    expect((await call('/v3/admin/ais/vessels', perToken)).status).toBe(403)
  })
})

describe('AIS watch list', () => {
  it('sends both time forms and keeps the MMSI rules, duplicates and the limit', async () => {
    const list = (await call('/v3/admin/ais/vessels', adminToken)).body.data
    expect(list.limit).toBe(200)
    const times = list.vessels.map((v: { position_time: string | null }) => v.position_time).filter(Boolean)
    expect(times.some((t: string) => t.includes('T'))).toBe(true)
    expect(times.some((t: string) => /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(t))).toBe(true)
    for (const mmsi of ['012345678', '12345678', '1234567890', '12345678x', 123]) {
      expect((await call('/v3/admin/ais/vessels', adminToken, 'POST', { mmsi, label: '' })).status).toBe(400)
    }
    expect((await call('/v3/admin/ais/vessels', adminToken, 'POST', { mmsi: '257123456' })).status).toBe(409)
    for (let i = list.vessels.length; i < 200; i++) {
      const reply = await call('/v3/admin/ais/vessels', adminToken, 'POST', { mmsi: String(300_000_000 + i) })
      expect(reply.status).toBe(200)
    }
    expect(await call('/v3/admin/ais/vessels', adminToken, 'POST', { mmsi: '399999999' })).toMatchObject({
      status: 409,
      body: { message: 'Listen er full (200 skip).' },
    })
  })
})

describe('usage analytics', () => {
  it.each([
    ['startDate=2025-12-31&endDate=2026-12-31', 200],
    ['startDate=2025-12-30&endDate=2026-12-31', 400],
    ['startDate=2026-02-02&endDate=2026-02-01', 400],
    ['startDate=2026-02-30&endDate=2026-03-01', 400],
    ['endDate=2026-03-01', 400],
  ])('checks the range %s', async (range, status) => {
    expect((await call(`/v3/admin/analytics/dashboard?${range}&offset=0&search=`, adminToken)).status).toBe(status)
  })

  const visit = (id: number, startedAt: Date, fields: Record<string, unknown> = {}) => ({
    id,
    userId: 1,
    userName: 'Ola',
    sessionId: 's1',
    pageType: 'other',
    resourceId: null,
    resourceName: null,
    routeName: 'support',
    routePath: '/support',
    startedAt: startedAt.getTime(),
    duration: 60,
    ended: true,
    ...fields,
  })

  it('counts days and hours in local time and searches literally', () => {
    const visits = [
      // 23:30 UTC on Saturday 28 March is 00:30 on Sunday 29 March in Oslo; 21:00 UTC on 30 March is 23:00 there.
      visit(1, new Date(Date.UTC(2026, 2, 28, 23, 30)), { routePath: '/sok?q=100%_x' }),
      visit(2, new Date(Date.UTC(2026, 2, 29, 10, 0)), { userId: 2, userName: "O'Neill", sessionId: 's2' }),
      visit(3, new Date(Date.UTC(2026, 2, 30, 21, 0)), { pageType: 'ship', resourceId: '5', duration: null }),
    ]
    const range = { from: new Date(2026, 2, 29).getTime(), to: new Date(2026, 2, 31).getTime() }
    const all = dashboardOf(visits, range, { userId: null, pageType: null, search: '', offset: 0 })
    expect(all.daily).toEqual([
      { date: '2026-03-29', visits: 2, users: 2, duration: 120 },
      { date: '2026-03-30', visits: 1, users: 1, duration: 0 },
    ])
    expect(all.heatmap).toEqual(
      expect.arrayContaining([
        { weekday: 6, hour: 0, visits: 1 },
        { weekday: 6, hour: 12, visits: 1 },
        { weekday: 0, hour: 23, visits: 1 },
      ]),
    )
    expect(all.overview).toMatchObject({
      visits: 3,
      users: 2,
      sessions: 2,
      ships: 1,
      measured_visits: 2,
      avg_duration: 60,
    })
    const search = (text: string) =>
      dashboardOf(visits, range, { userId: null, pageType: null, search: text, offset: 0 }).recent.map((r) => r.id)
    expect(search('%_')).toEqual([1])
    expect(search("o'n")).toEqual([2])
    expect(search('_')).toEqual([1])
    expect(search('%%')).toEqual([])
    // The search narrows only the log.
    expect(dashboardOf(visits, range, { userId: null, pageType: null, search: '%_', offset: 0 }).overview.visits).toBe(
      3,
    )
  })
})

describe('review queue', () => {
  it.each([
    ['/v1/sdir/review/7001/field', { field: 'name', value: 'Ny' }, 200],
    ['/v1/sdir/review/7001/field', { field: 'yard_2', value: null }, 200],
    ['/v1/sdir/review/7001/field', { field: 'sdir_name', value: 'x' }, 400],
    ['/v1/sdir/review/7001/field', { field: 'ship_id', value: '1' }, 400],
    ['/v1/sdir/review/7001/field', { field: 'name', value: 5 }, 400],
    ['/v1/sdir/review/7001/status', { status: 'senere' }, 400],
    ['/v1/sdir/review/9/status', { status: 'ok' }, 404],
    ['/v1/sdir/review/7001/status', { status: 'vis_senere' }, 200],
  ])('PATCH %s %j answers %i', async (path, body, status) => {
    expect((await call(path, adminToken, 'PATCH', body)).status).toBe(status)
  })
})
