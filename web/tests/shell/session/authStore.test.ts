import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useAuthStore } from '@/shell/session/authStore'
import { requestLogin } from '@/shell/session/loginApi'
import { AUTH_API_BASE } from '@/shell/service/baseUrls'
import {
  AUTH_TOKEN_EXPIRY_KEY as EXPIRY,
  AUTH_TOKEN_KEY as TOKEN,
  SESSION_LIFETIME_MS,
} from '@/shell/session/tokenStorage'

const NOW = 1_800_000_000_000
const fetchMock = vi.fn<(input: string | URL | Request, init?: RequestInit) => Promise<Response>>()

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  vi.useFakeTimers({ now: NOW, toFake: ['Date'] })
  fetchMock.mockReset()
  vi.stubGlobal('fetch', fetchMock)
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('stored session at page load', () => {
  it.each([
    ['a future expiry', 'tok', String(NOW + 1), 'tok', ['tok', String(NOW + 1)]],
    ['an expiry in the past', 'tok', String(NOW - 1), null, [null, null]],
    ['an expiry equal to now', 'tok', String(NOW), null, [null, null]],
    ['a non-numeric expiry', 'tok', 'morgen', null, [null, null]],
    ['a token without expiry', 'tok', null, null, [null, null]],
    ['an empty expiry', 'tok', '', null, [null, null]],
    ['an expiry without a token', null, String(NOW + 1), null, [null, String(NOW + 1)]],
  ])('%s', async (_label, token, expiry, expected, kept) => {
    if (token !== null) localStorage.setItem(TOKEN, token)
    if (expiry !== null) localStorage.setItem(EXPIRY, expiry)
    const auth = useAuthStore()
    await auth.initialize()
    expect(auth.token).toBe(expected)
    expect(auth.isAuthenticated).toBe(expected !== null)
    expect([localStorage.getItem(TOKEN), localStorage.getItem(EXPIRY)]).toEqual(kept)
  })

  it('initialises once per page load', async () => {
    const auth = useAuthStore()
    await auth.initialize()
    localStorage.setItem(TOKEN, 'later')
    localStorage.setItem(EXPIRY, String(NOW + 1))
    await auth.initialize()
    expect(auth.token).toBeNull()
  })
})

describe('sign-in', () => {
  it('stores the token with an expiry seven days ahead; sign-out removes both and the warning', async () => {
    fetchMock.mockResolvedValue(new Response('{"token":" abc "}', { status: 200 }))
    const auth = useAuthStore()
    const pending = auth.login({ email: 'a@zelmo.no', password: ' hemmelig ' })
    expect(auth.loading).toBe(true)
    await pending
    expect(auth.loading).toBe(false)
    expect(auth.token).toBe(' abc ')
    expect(localStorage.getItem(EXPIRY)).toBe(String(NOW + SESSION_LIFETIME_MS))
    const [address, init] = fetchMock.mock.calls[0]
    expect(address).toBe(`${AUTH_API_BASE}/login`)
    expect(init?.body).toBe('{"email":"a@zelmo.no","password":" hemmelig "}')
    expect(new Headers(init?.headers).has('Authorization')).toBe(false)
    auth.setCredentialWarning('x')
    auth.logout()
    expect([auth.token, auth.credentialWarning, localStorage.getItem(TOKEN), localStorage.getItem(EXPIRY)]).toEqual([
      null,
      '',
      null,
      null,
    ])
  })

  it('a refused sign-in keeps the session as it was', async () => {
    localStorage.setItem(TOKEN, 'old')
    localStorage.setItem(EXPIRY, String(NOW + 5))
    const auth = useAuthStore()
    await auth.initialize()
    fetchMock.mockResolvedValue(new Response('{"message":"Feil passord"}', { status: 401 }))
    await expect(auth.login({ email: 'a', password: 'b' })).rejects.toThrow('Feil passord')
    expect(auth.token).toBe('old')
    expect(auth.loading).toBe(false)
  })

  it.each([
    [401, '{"message":"Feil e-post eller passord."}', { error: 'Feil e-post eller passord.' }],
    [403, '{"message":"   "}', { error: '   ' }],
    [400, '{"message":""}', { error: 'Innlogging feilet. Sjekk e-post og passord.' }],
    [500, '<html/>', { error: 'Innlogging feilet. Sjekk e-post og passord.' }],
    [200, '{"token":"t"}', { token: 't' }],
    [201, '{"token":"  "}', { error: 'Backend returnerte ikke et gyldig innloggingstoken.' }],
    [200, 'ok', { error: 'Backend returnerte ikke et gyldig innloggingstoken.' }],
    [200, 'null', { error: 'Backend returnerte ikke et gyldig innloggingstoken.' }],
    [200, '["t"]', { error: 'Backend returnerte ikke et gyldig innloggingstoken.' }],
    [200, '{"token":42}', { error: 'Backend returnerte ikke et gyldig innloggingstoken.' }],
  ])('reply %i %s', async (status, body, expected) => {
    fetchMock.mockResolvedValue(new Response(body, { status }))
    const result = requestLogin({ email: 'a', password: 'b' })
    if ('token' in expected) await expect(result).resolves.toEqual({ token: expected.token })
    else await expect(result).rejects.toThrow(new Error(expected.error))
  })
})
