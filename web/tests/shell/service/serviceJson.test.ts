import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { serviceBody, serviceEnvelope, serviceJson, type ServiceBodyOptions } from '@/shell/service/serviceJson'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { useAuthStore } from '@/shell/session/authStore'
import { errorText } from '@/lib/errorText'
import { signInWithFetch } from '../../support/fakeService'

const FALLBACK = 'Kunne ikke hente skip.'
const fetchMock = vi.fn<(input: string | URL | Request, init?: RequestInit) => Promise<Response>>()

beforeEach(() => {
  window.location.hash = '#/sok'
  fetchMock.mockReset()
  signInWithFetch(fetchMock)
})
afterEach(() => {
  vi.unstubAllGlobals()
})

describe('serviceJson', () => {
  it.each([
    ['success with data', 200, '{"success":true,"data":{"ships":[1]}}', { data: { ships: [1] } }],
    ['success with data null', 200, '{"success":true,"data":null}', { data: null }],
    [
      'success false with a message',
      200,
      '{"success":false,"message":"Skipet finnes ikke."}',
      { error: 'Skipet finnes ikke.' },
    ],
    ['success false without a message', 200, '{"success":false}', { error: FALLBACK }],
    ['success false with a blank message', 200, '{"success":false,"message":"  "}', { error: FALLBACK }],
    ['success without data', 201, '{"success":true,"message":"Lagret"}', { error: 'Lagret' }],
    ['a 2xx reply that is not JSON', 200, '<html>proxy</html>', { error: FALLBACK }],
    ['an empty 2xx reply', 200, '', { error: FALLBACK }],
    ['a refusal with a message', 422, '{"success":false,"message":"Ugyldig MMSI."}', { error: 'Ugyldig MMSI.' }],
    ['a refusal without a body', 502, '', { error: 'Serveren svarte med HTTP 502.' }],
  ])('%s', async (_label, status, body, expected) => {
    fetchMock.mockResolvedValue(new Response(body, { status }))
    const call = serviceJson(`${API_BASE_V3}/ships`, FALLBACK)
    if ('data' in expected) await expect(call).resolves.toEqual(expected.data)
    else await expect(call).rejects.toThrow(new Error(expected.error))
  })

  it.each([401, 403])(
    'a %i reply signs out and fails with the session text, whatever the body says',
    async (status) => {
      fetchMock.mockResolvedValue(new Response('{"success":false,"message":"Token utløpt"}', { status }))
      await expect(serviceJson(`${API_BASE_V3}/ships`, FALLBACK)).rejects.toThrow(
        new Error('Innloggingen er utløpt. Logg inn på nytt.'),
      )
      expect(useAuthStore().token).toBeNull()
      expect(window.location.hash).toBe('#/login?redirect=%2Fsok')
    },
  )

  it('passes the request on and, without requireData, takes success alone', async () => {
    fetchMock.mockResolvedValue(new Response('{"success":true}'))
    const body = new FormData()
    await expect(
      serviceJson(`${API_BASE_V3}/ships/7/images`, FALLBACK, { method: 'POST', body, requireData: false }),
    ).resolves.toBeUndefined()
    const [address, init] = fetchMock.mock.calls[0]
    expect(address).toBe(`${API_BASE_V3}/ships/7/images`)
    expect(init?.method).toBe('POST')
    expect(init?.body).toBe(body)
    expect(init).not.toHaveProperty('requireData')
  })

  it('serviceEnvelope keeps the fields beside data', async () => {
    fetchMock.mockResolvedValue(new Response('{"success":true,"isAdmin":true,"data":{"latest_version":"1.9.0"}}'))
    await expect(serviceEnvelope(`${API_BASE_V3}/app/version/latest`, FALLBACK)).resolves.toMatchObject({
      isAdmin: true,
      data: { latest_version: '1.9.0' },
    })
  })
})

describe('serviceBody', () => {
  const strict: ServiceBodyOptions = { notJsonText: 'Ugyldig svar.' }
  const refusing: ServiceBodyOptions = { refusedText: 'Ikke lagret.' }
  it.each([
    ['a body without success passes as it came', '{"rows":[1]}', {}, { body: { rows: [1] } }],
    ['success false passes without refusedText', '{"success":false}', {}, { body: { success: false } }],
    ['a body that is not JSON reads as null', '<html>proxy</html>', refusing, { body: null }],
    ['an empty body reads as null', '', refusing, { body: null }],
    ['a body that is not JSON fails with notJsonText', '<html>proxy</html>', strict, { error: 'Ugyldig svar.' }],
    [
      'an explicit false is refused with its message',
      '{"success":false,"message":"Nei."}',
      refusing,
      { error: 'Nei.' },
    ],
    ['an explicit false without a message', '{"success":false}', refusing, { error: 'Ikke lagret.' }],
    ['a body without success is no refusal', '{"message":"ok"}', refusing, { body: { message: 'ok' } }],
  ])('%s', async (_label, body, options, expected) => {
    fetchMock.mockResolvedValue(new Response(body))
    const call = serviceBody(`${API_BASE_V3}/ship/position`, options)
    if ('body' in expected) await expect(call).resolves.toEqual(expected.body)
    else await expect(call).rejects.toThrow(new Error(expected.error))
  })

  it('sends the request without its own options', async () => {
    fetchMock.mockResolvedValue(new Response('{}'))
    await serviceBody(`${API_BASE_V3}/ship/position`, { method: 'PUT', ...strict, ...refusing })
    const init = fetchMock.mock.calls[0][1]
    expect(init?.method).toBe('PUT')
    expect(init).not.toHaveProperty('notJsonText')
    expect(init).not.toHaveProperty('refusedText')
  })
})

describe('errorText', () => {
  it.each([
    ["the host's text", 'Ugyldig IP-adresse: 10.0.0.', 'Ugyldig IP-adresse: 10.0.0.'],
    ['an Error', new Error('Skipet finnes ikke.'), 'Skipet finnes ikke.'],
    ['a TypeError from fetch', new TypeError('Failed to fetch'), 'Failed to fetch'],
    ['an Error without a message', new Error(''), FALLBACK],
    ['a blank text', '  ', FALLBACK],
    ['an object', { message: 'x' }, FALLBACK],
    ['null', null, FALLBACK],
    ['undefined', undefined, FALLBACK],
    ['a number', 42, FALLBACK],
  ])('%s', (_label, error, expected) => {
    expect(errorText(error, FALLBACK)).toBe(expected)
  })
})
