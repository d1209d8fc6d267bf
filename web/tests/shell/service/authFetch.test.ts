import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { authFetch, redirectToLogin } from '@/shell/service/authFetch'
import { API_BASE_V3, AUTH_API_BASE } from '@/shell/service/baseUrls'
import { SERVICE_REPLY_TIMEOUT_MS, SERVICE_TIMEOUT_MESSAGE } from '@/shell/service/replyTimeout'
import { SERVICE_UNREACHABLE_MESSAGE, serviceUnreachable } from '@/shell/service/reachability'
import { requestLogin } from '@/shell/session/loginApi'
import { useAuthStore } from '@/shell/session/authStore'
import { AUTH_TOKEN_EXPIRY_KEY, AUTH_TOKEN_KEY, saveAuthToken } from '@/shell/session/tokenStorage'

const TOKEN = 'h.p.s'
const fetchMock = vi.fn<(input: string | URL | Request, init?: RequestInit) => Promise<Response>>()

function sentHeaders(call = 0): Headers {
  return new Headers(fetchMock.mock.calls[call][1]?.headers)
}

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  window.location.hash = ''
  fetchMock.mockReset()
  vi.stubGlobal('fetch', fetchMock)
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('authFetch', () => {
  it('loads the stored session, adds the token and asks for JSON', async () => {
    saveAuthToken(TOKEN)
    fetchMock.mockResolvedValue(new Response('{}', { status: 200 }))
    const reply = await authFetch(`${API_BASE_V3}/sync/general`, {
      headers: { Authorization: 'Bearer other', 'X-Extra': '1' },
    })
    expect(reply.status).toBe(200)
    expect(useAuthStore().initialized).toBe(true)
    const headers = sentHeaders()
    expect(headers.get('Authorization')).toBe(`Bearer ${TOKEN}`)
    expect(headers.get('Accept')).toBe('application/json')
    expect(headers.get('X-Extra')).toBe('1')
    expect(headers.has('Content-Type')).toBe(false)
  })

  it("keeps the caller's own Accept, whatever its letter case", async () => {
    saveAuthToken(TOKEN)
    fetchMock.mockResolvedValue(new Response(null, { status: 204 }))
    await authFetch(`${API_BASE_V3}/file`, { headers: { accept: 'application/octet-stream' } })
    expect(sentHeaders().get('Accept')).toBe('application/octet-stream')
  })

  it.each([
    ['another host', 'https://tiles.example.org/1/2/3.png'],
    ['another port of the same host', 'http://127.0.0.1:18501/api/v3/x'],
    ["the page's own origin", '/images/logo.png'],
  ])('sends no token to %s', async (_label, address) => {
    saveAuthToken(TOKEN)
    fetchMock.mockResolvedValue(new Response('{}'))
    await authFetch(address)
    expect(sentHeaders().has('Authorization')).toBe(false)
  })

  it('sends the token to each configured base', async () => {
    saveAuthToken(TOKEN)
    fetchMock.mockResolvedValue(new Response('{}'))
    await authFetch(`${AUTH_API_BASE}/x`)
    expect(sentHeaders().get('Authorization')).toBe(`Bearer ${TOKEN}`)
  })

  it('without a token sends nothing, logs once and goes to sign-in', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined)
    window.location.hash = '#/kart'
    await expect(authFetch(`${API_BASE_V3}/x`)).rejects.toThrow('Du er ikke innlogget.')
    expect(fetchMock).not.toHaveBeenCalled()
    expect(log).toHaveBeenCalledTimes(1)
    expect(log).toHaveBeenCalledWith('ingen token funnet, redirecter til login')
    expect(window.location.hash).toBe('#/login?redirect=%2Fkart')
  })

  it.each([401, 403])('a %i reply ends the session and goes to sign-in', async (status) => {
    saveAuthToken(TOKEN)
    const auth = useAuthStore()
    await auth.initialize()
    auth.setCredentialWarning('advarsel')
    window.location.hash = '#/sok/skip/12?tab=a'
    fetchMock.mockResolvedValue(new Response('{"message":"nei"}', { status }))
    await expect(authFetch(`${API_BASE_V3}/x`)).rejects.toThrow('Innloggingen er utløpt. Logg inn på nytt.')
    expect(auth.token).toBeNull()
    expect(auth.credentialWarning).toBe('')
    expect(localStorage.getItem(AUTH_TOKEN_KEY)).toBeNull()
    expect(localStorage.getItem(AUTH_TOKEN_EXPIRY_KEY)).toBeNull()
    expect(window.location.hash).toBe('#/login?redirect=%2Fsok%2Fskip%2F12%3Ftab%3Da')
  })

  it.each([
    [500, '<html>feil</html>', 'Serveren svarte med HTTP 500.'],
    [500, '{"message":"   "}', 'Serveren svarte med HTTP 500.'],
    [400, '{"message":" Ugyldig dato. "}', ' Ugyldig dato. '],
    [404, '', 'Serveren svarte med HTTP 404.'],
  ])('a %i reply with body %s fails with %j', async (status, body, message) => {
    saveAuthToken(TOKEN)
    fetchMock.mockResolvedValue(new Response(body, { status }))
    await expect(authFetch(`${API_BASE_V3}/x`)).rejects.toThrow(new Error(message))
    expect(useAuthStore().token).toBe(TOKEN)
  })

  it('a service that never answers fails with the time-limit text', async () => {
    vi.useFakeTimers()
    saveAuthToken(TOKEN)
    fetchMock.mockImplementation(
      (_input, init) =>
        new Promise((_resolve, reject) =>
          init?.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))),
        ),
    )
    const pending = authFetch(`${API_BASE_V3}/x`)
    const outcome = expect(pending).rejects.toThrow(SERVICE_TIMEOUT_MESSAGE)
    await vi.advanceTimersByTimeAsync(SERVICE_REPLY_TIMEOUT_MS)
    await outcome
  })

  it.each([
    ['a service call', () => authFetch(`${API_BASE_V3}/x`)],
    [
      'a service call with its own abort signal',
      () => authFetch(`${API_BASE_V3}/x`, { signal: new AbortController().signal }),
    ],
    ['the sign-in', () => requestLogin({ email: 'ola@zelmo.no', password: 'x' })],
  ])(
    "%s that cannot reach the service fails with our text, never the browser's, and raises the notice",
    async (_, call) => {
      saveAuthToken(TOKEN)
      await useAuthStore().initialize()
      fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch'))
      await expect(call()).rejects.toThrow(new Error(SERVICE_UNREACHABLE_MESSAGE))
      expect(serviceUnreachable.value).toBe(true)
      expect(useAuthStore().token).toBe(TOKEN)
      // The first call that gets through takes the notice away.
      fetchMock.mockResolvedValueOnce(new Response('{}'))
      await authFetch(`${API_BASE_V3}/x`)
      expect(serviceUnreachable.value).toBe(false)
    },
  )

  it("a caller's own abort passes through unchanged", async () => {
    saveAuthToken(TOKEN)
    const error = new DOMException('aborted', 'AbortError')
    fetchMock.mockRejectedValue(error)
    await expect(authFetch(`${API_BASE_V3}/x`, { signal: new AbortController().signal })).rejects.toBe(error)
  })
})

describe('redirectToLogin', () => {
  it.each([
    ['', '#/login?redirect=%2F'],
    ['#/', '#/login?redirect=%2F'],
    ['#/login?redirect=%2Fkart', '#/login?redirect=%2Fkart'],
  ])('from %j goes to %j', (hash, expected) => {
    window.location.hash = hash
    redirectToLogin()
    expect(window.location.hash).toBe(expected)
  })
})
