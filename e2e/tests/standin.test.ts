// The stand-in itself, on ports of its own: it must refuse what the real service refuses, or the page's tests
// would pass against a service that lets everything through.
import { mkdtempSync, rmSync, statSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startStandin, type RunningStandin } from '../standin/server'
import { ok } from '../standin/http'
import type { AreaFactory } from '../standin/area'
import { DATA_FILE_NAME } from '../standin/dataFile'
import { serviceToken } from '../support/standin'

const SECRET = 'test-secret'
let standin: RunningStandin
let api: string
let control: string

// An administrators' endpoint the way later areas write theirs.
const adminArea: AreaFactory = ({ users }) => ({
  name: 'admin-probe',
  install: ({ api }) => void api.get('/api/v3/admin/probe', (req) => ok({ by: users.requireAdmin(req).email })),
})

async function call(url: string, init: RequestInit = {}) {
  const reply = await fetch(url, init)
  const text = await reply.text()
  return { status: reply.status, headers: reply.headers, body: text ? JSON.parse(text) : null }
}

const json = (body: unknown, headers: Record<string, string> = {}): RequestInit => ({
  method: 'POST',
  headers: { 'Content-Type': 'application/json', ...headers },
  body: JSON.stringify(body),
})
const bearer = (token: string) => ({ headers: { Authorization: `Bearer ${token}` } })
/** A JSON request with a bearer token. */
const authed = (token: string, body: unknown, method = 'POST'): RequestInit => ({
  ...json(body, { Authorization: `Bearer ${token}` }),
  method,
})
const testControl = (path: string, body: unknown) =>
  call(`${control}${path}`, json(body, { 'x-standin-secret': SECRET }))

const signIn = (email: string, password: string) => serviceToken({ email, password }, standin.authBase)

beforeAll(async () => {
  standin = await startStandin({
    authPort: 0,
    apiPort: 0,
    testSecret: SECRET,
    users: [
      { email: 'ola@zelmo.no', password: 'riktig' },
      { email: 'kari@zelmo.no', password: 'sjef', admin: true },
    ],
    areas: [adminArea],
  })
  api = `${standin.apiBase}/v3`
  control = standin.apiBase.replace(/\/api$/, '/__test')
})
afterAll(() => standin?.close())

describe('sign-in', () => {
  it.each([
    [{ email: 'ola@zelmo.no', password: 'riktig' }, 200, null],
    [{ email: ' OLA@zelmo.no ', password: 'riktig' }, 200, null],
    [{ email: 'ola@zelmo.no', password: 'feil' }, 401, 'Feil e-post eller passord.'],
    [{ email: 'ukjent@zelmo.no', password: 'riktig' }, 401, 'Feil e-post eller passord.'],
    [{ email: 'ola@zelmo.no' }, 400, 'E-post og passord må fylles ut.'],
    [['ola@zelmo.no', 'riktig'], 400, 'Forespørselen mangler et JSON-objekt.'],
  ])('%j answers %i', async (body, status, message) => {
    const reply = await call(`${standin.authBase}/login`, json(body))
    expect(reply.status).toBe(status)
    if (message) expect(reply.body.message).toBe(message)
    else expect(reply.body.token.split('.')).toHaveLength(3)
  })

  it('mints admin claims only for administrators', async () => {
    const claims = (token: string) => JSON.parse(Buffer.from(token.split('.')[1], 'base64url').toString())
    expect(claims(await signIn('kari@zelmo.no', 'sjef'))).toMatchObject({ is_admin: true, role: 'admin' })
    const user = claims(await signIn('ola@zelmo.no', 'riktig'))
    expect(user).toMatchObject({ role: 'user', email: 'ola@zelmo.no' })
    expect(user.is_admin).toBeUndefined()
  })
})

describe('bearer tokens and rights', () => {
  it('refuses a missing, altered, revoked or expired token with 401', async () => {
    const probe = () => `${api}/visit-logs/start`
    const start = (token: string) => call(probe(), authed(token, { pageType: 'other', routePath: '/', sessionId: 's' }))
    const [head, body] = (await signIn('ola@zelmo.no', 'riktig')).split('.')
    const forged = Buffer.from(JSON.stringify({ sub: '1', id: 1, is_admin: true, exp: 9e9 })).toString('base64url')
    expect((await call(probe(), json({}))).status).toBe(401)
    expect((await start(`${head}.${forged}.${'x'.repeat(43)}`)).status).toBe(401)
    expect((await start(`${head}.${body}`)).status).toBe(401)

    const expired = (await testControl('/token', { email: 'ola@zelmo.no', lifetimeSeconds: -1 })).body.data.token
    expect((await start(expired)).status).toBe(401)

    const live = await signIn('ola@zelmo.no', 'riktig')
    expect((await start(live)).status).toBe(200)
    await testControl('/revoke', { email: 'ola@zelmo.no' })
    expect((await start(live)).body).toEqual({ success: false, message: 'Innloggingen er ugyldig eller utløpt.' })
  })

  it('decides admin rights from its own records, not from the claims', async () => {
    const probe = `${api}/admin/probe`
    const forged = (await testControl('/token', { email: 'ola@zelmo.no', claims: { is_admin: true, role: 'admin' } }))
      .body.data.token
    expect((await call(probe, bearer(forged))).status).toBe(403)
    expect((await call(probe, bearer(await signIn('ola@zelmo.no', 'riktig')))).status).toBe(403)
    const admin = await call(probe, bearer(await signIn('kari@zelmo.no', 'sjef')))
    expect(admin.body).toEqual({ success: true, data: { by: 'kari@zelmo.no' } })
  })
})

describe('visit log', () => {
  it('keeps each user to their own visits and session', async () => {
    const ola = await signIn('ola@zelmo.no', 'riktig')
    const kari = await signIn('kari@zelmo.no', 'sjef')
    const patch = (id: number, action: string, who: string, sessionId = 's1') =>
      call(`${api}/visit-logs/${id}/${action}`, authed(who, { sessionId }, 'PATCH'))
    const started = await call(
      `${api}/visit-logs/start`,
      authed(ola, {
        pageType: 'ship',
        resourceId: '42',
        routeName: 'ship',
        routePath: '/sok/skip/42',
        sessionId: 's1',
      }),
    )
    const id = started.body.data.id
    expect(started.body.success).toBe(true)
    expect((await patch(id, 'heartbeat', kari)).status).toBe(404)
    expect((await patch(id, 'end', ola, 'other')).status).toBe(400)
    expect((await patch(id, 'heartbeat', ola)).status).toBe(200)
    expect((await patch(id, 'end', ola)).status).toBe(200)
    const bad = await call(`${api}/visit-logs/start`, authed(ola, { pageType: 'menu', routePath: '/', sessionId: 's' }))
    expect(bad.body).toEqual({ success: false, message: 'Ugyldig felt: pageType.' })
  })
})

describe('CORS and the test endpoints', () => {
  it.each([
    ['zelmo://localhost', true],
    ['http://127.0.0.1:17800', true],
    ['http://localhost:5173', true],
    ['https://evil.example', false],
    ['http://127.0.0.1.evil.example:80', false],
  ])('a preflight from %s is allowed: %s', async (origin, allowed) => {
    const reply = await fetch(`${api}/visit-logs/1/end`, {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': 'PATCH' },
    })
    expect(reply.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null)
    if (allowed) expect(reply.headers.get('access-control-allow-headers')).toContain('Authorization')
  })

  it('answers the test endpoints only with the secret', async () => {
    const reply = await call(
      `${control}/users`,
      json({ email: 'x@zelmo.no', password: 'y' }, { 'x-standin-secret': 'nope' }),
    )
    expect(reply.status).toBe(404)
    expect(standin.users.find('x@zelmo.no')).toBeUndefined()
  })
})

describe('slow upload', () => {
  const upload = (bytesPerSecond: string, headers: Record<string, string>) =>
    call(`${control}/slow-upload?bytesPerSecond=${bytesPerSecond}`, {
      method: 'PUT',
      headers,
      body: new Uint8Array(300_000),
    })

  it('reads the body no faster than the pace asked for, and only with the secret', async () => {
    const reply = await upload('1000000', { 'x-standin-secret': SECRET })
    expect(reply.status).toBe(200)
    expect(reply.body.data.bytes).toBe(300_000)
    expect(reply.body.data.milliseconds).toBeGreaterThanOrEqual(290)
    expect((await upload('1000000', { 'x-standin-secret': 'nope' })).status).toBe(404)
    expect((await upload('0', { 'x-standin-secret': SECRET })).status).toBe(400)
  })
})

describe('restarts', () => {
  const users = [{ email: 'ola@zelmo.no', password: 'riktig' }]
  const start = (dataDir?: string) => startStandin({ authPort: 0, apiPort: 0, testSecret: SECRET, users, dataDir })
  const versionStatus = async (base: string, token: string) =>
    (await call(`${base}/v3/app/version/latest?app_key=zelmo-intern`, bearer(token))).status
  const ticketCount = async (base: string, token: string) => {
    let count = 0
    for (const group of ['NEW', 'ACTIVE', 'ARCHIVE'])
      count += (await call(`${base}/v3/support/tickets?group=${group}`, bearer(token))).body.data.length
    return count
  }

  it.each([
    ['with a data folder keeps its key, users and sign-ins', true, 200],
    ['without one signs everybody out', false, 401],
  ])('a stand-in restarted %s', async (_, keep, status) => {
    const folder = mkdtempSync(path.join(tmpdir(), 'zelmo-standin-'))
    const dataDir = keep ? path.join(folder, 'data') : undefined
    try {
      const first = await start(dataDir)
      const login = (email: string, password: string) =>
        call(`${first.authBase}/login`, json({ email, password })).then((reply) => reply.body.token as string)
      const token = await login('ola@zelmo.no', 'riktig')
      const sampleTickets = await ticketCount(first.apiBase, token)
      expect(sampleTickets).toBeGreaterThan(0)
      first.users.add({ email: 'ny@zelmo.no', password: 'ny-bruker' })
      await first.close()
      if (dataDir) {
        expect(statSync(dataDir).mode & 0o777).toBe(0o700)
        expect(statSync(path.join(dataDir, DATA_FILE_NAME)).mode & 0o777).toBe(0o600)
      }

      const second = await start(dataDir)
      try {
        expect(await versionStatus(second.apiBase, token)).toBe(status)
        const newcomer = await call(`${second.authBase}/login`, json({ email: 'ny@zelmo.no', password: 'ny-bruker' }))
        expect(newcomer.status).toBe(keep ? 200 : 401)
        // The start's own users are there once, whether they came from the file or from the options.
        expect(second.users.list().filter((u) => u.email === 'ola@zelmo.no')).toHaveLength(1)
        // The sample data is there again at every start, not only at the first one.
        const again = await call(`${second.authBase}/login`, json({ email: 'ola@zelmo.no', password: 'riktig' }))
        expect(await ticketCount(second.apiBase, again.body.token)).toBe(sampleTickets)
      } finally {
        await second.close()
      }
    } finally {
      rmSync(folder, { recursive: true, force: true })
    }
  })
})
