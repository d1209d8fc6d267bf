import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  ASSUMED_UPLOAD_BYTES_PER_SECOND,
  fetchWithReplyTimeout,
  replyTimeoutMs,
  requestBodyBytes,
  SERVICE_REPLY_TIMEOUT_MS,
  SERVICE_TIMEOUT_MESSAGE,
  UPLOAD_TIMEOUT_MESSAGE,
} from '@/shell/service/replyTimeout'

const fetchMock = vi.fn<(input: string | URL | Request, init?: RequestInit) => Promise<Response>>()

/** A fetch that never answers; it rejects when its signal aborts, and reads a stream body as a sender would. */
function neverAnswers(sentChunks: Uint8Array[] = []) {
  fetchMock.mockImplementation(
    (_input, init) =>
      new Promise((_resolve, reject) => {
        init?.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')))
        if (init?.body instanceof ReadableStream) {
          const reader = init.body.getReader()
          const pump = (): Promise<void> =>
            reader.read().then(({ done, value }) => (done ? undefined : (sentChunks.push(value), pump())))
          void pump()
        }
      }),
  )
}

/** Advances fake time and tells whether the call has failed by then. */
async function failedAfter(call: Promise<unknown>, ms: number): Promise<unknown> {
  let failure: unknown = null
  call.catch((error) => (failure = error))
  await vi.advanceTimersByTimeAsync(ms)
  return failure
}

beforeEach(() => {
  vi.useFakeTimers()
  fetchMock.mockReset()
  vi.stubGlobal('fetch', fetchMock)
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.useRealTimers()
})

describe('request body size', () => {
  const form = new FormData()
  form.append('navn', 'Bodø')
  form.append('fil', new File([new Uint8Array(5000)], 'bilde.png'))
  it.each([
    ['none', undefined, 0],
    ['a text, in UTF-8 bytes', '{"navn":"Bodø"}', 16],
    ['a blob', new Blob([new Uint8Array(1234)]), 1234],
    ['an array buffer', new ArrayBuffer(77), 77],
    ['a typed array view', new Uint8Array(new ArrayBuffer(100), 10, 20), 20],
    ['search parameters', new URLSearchParams({ q: 'ø' }), 8],
    ['a form, its file included, with room for the framing', form, 5000 + 5 + 4 + 9 + 3 + 2 * 256],
    ['a stream', new ReadableStream(), null],
  ])('%s', (_label, body, bytes) => {
    expect(requestBodyBytes(body as BodyInit | undefined)).toBe(bytes)
  })
})

describe('reply time limit', () => {
  it('a request without a body fails after the plain limit', async () => {
    neverAnswers()
    const call = fetchWithReplyTimeout('http://127.0.0.1:18500/api/v3/x')
    expect(await failedAfter(call, SERVICE_REPLY_TIMEOUT_MS - 1)).toBeNull()
    expect(await failedAfter(call, 1)).toEqual(new Error(SERVICE_TIMEOUT_MESSAGE))
  })

  it('an upload still sending after 30 s is not failed; its limit grows with its size', async () => {
    neverAnswers()
    const bytes = 100 * ASSUMED_UPLOAD_BYTES_PER_SECOND
    const body = new FormData()
    body.append('bilde', new File([new Uint8Array(bytes)], 'skip.jpg'))
    const limit = replyTimeoutMs(requestBodyBytes(body)!)
    expect(limit).toBeGreaterThan(SERVICE_REPLY_TIMEOUT_MS + 100_000)
    const call = fetchWithReplyTimeout('http://127.0.0.1:18500/api/v3/ships/1/images', { method: 'POST', body })
    expect(await failedAfter(call, limit - 1)).toBeNull()
    expect(await failedAfter(call, 1)).toEqual(new Error(UPLOAD_TIMEOUT_MESSAGE))
  })

  it('a small JSON body keeps the plain wording', async () => {
    neverAnswers()
    const call = fetchWithReplyTimeout('http://127.0.0.1:18500/api/v3/x', { method: 'POST', body: '{"a":1}' })
    expect(await failedAfter(call, replyTimeoutMs(7))).toEqual(new Error(SERVICE_TIMEOUT_MESSAGE))
  })

  it('a stream body has no limit until it is sent, then the plain one', async () => {
    const sent: Uint8Array[] = []
    neverAnswers(sent)
    let source!: ReadableStreamDefaultController<Uint8Array>
    const body = new ReadableStream<Uint8Array>({ start: (controller) => void (source = controller) })
    const call = fetchWithReplyTimeout('http://127.0.0.1:18500/api/v3/x', {
      method: 'POST',
      body,
      duplex: 'half',
    } as RequestInit)
    source.enqueue(new Uint8Array([1, 2, 3]))
    expect(await failedAfter(call, 10 * SERVICE_REPLY_TIMEOUT_MS)).toBeNull()
    source.close()
    expect(await failedAfter(call, SERVICE_REPLY_TIMEOUT_MS - 1)).toBeNull()
    expect(await failedAfter(call, 1)).toEqual(new Error(SERVICE_TIMEOUT_MESSAGE))
    expect(sent).toEqual([new Uint8Array([1, 2, 3])])
  })

  it('a reply that begins in time ends the limit', async () => {
    fetchMock.mockResolvedValue(new Response('{}'))
    const reply = await fetchWithReplyTimeout('http://127.0.0.1:18500/api/v3/x', { method: 'PUT', body: 'x' })
    expect(reply.status).toBe(200)
    expect(vi.getTimerCount()).toBe(0)
  })
})
