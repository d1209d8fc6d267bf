// @vitest-environment node
// A fetched model's bytes, plain or gzip-packed, in the parse worker and on the page: unpacked whole, a body that is
// cut off or does not unpack fails as a fetch failure (the viewer's Norwegian text, or the worker's hand-over to the
// page) rather than hanging, and a model past the limit stops being read at the limit.
import { gzipSync } from 'node:zlib'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { fetchModelBytes, MODEL_FETCH_TEXTS, modelBytes } from '@/features/products/viewer/modelBytes'
import { MAX_MODEL_BYTES, MODEL_TEXTS } from '@/features/products/viewer/objModel'

const OBJ = 'v 0 0 0\nv 4 0 0\nv 0 2 0\ng Plate\nf 1 2 3\n'.repeat(50)
const PACKED = gzipSync(OBJ)
const text = (bytes: ArrayBuffer) => new TextDecoder().decode(bytes)

/** A body handed over `size` bytes at a time, ending in an error after `failAfter` bytes when given. */
function body(bytes: Uint8Array, size: number, failAfter = Infinity): ReadableStream<Uint8Array> {
  let at = 0
  return new ReadableStream({
    pull(controller) {
      if (at >= failAfter) return controller.error(new TypeError('connection reset'))
      if (at >= bytes.length) return controller.close()
      controller.enqueue(bytes.slice(at, (at += size)))
    },
  })
}
const response = (stream: ReadableStream<Uint8Array> | string, status = 200) => new Response(stream, { status })

afterEach(() => {
  vi.unstubAllGlobals()
  vi.resetModules()
})

describe('a model body', () => {
  it.each([
    ['plain, in one piece', 'http://app.test/m.obj', new TextEncoder().encode(OBJ), 1 << 20],
    ['plain, in small pieces', 'http://app.test/m.obj', new TextEncoder().encode(OBJ), 7],
    ['packed, in one piece', 'http://app.test/m.obj.gz', PACKED, 1 << 20],
    ['packed, in small pieces, with a query', 'http://app.test/m.obj.gz?v=2#x', PACKED, 5],
  ])('%s comes out as the plain file', async (_, url, bytes, size) => {
    expect(text(await modelBytes(response(body(bytes, size)), url))).toBe(OBJ)
  })

  it.each([
    ['packed and cut off halfway', PACKED.subarray(0, PACKED.length >> 1), Infinity],
    ['packed and broken', PACKED.map((b, i) => (i > 20 && i < 40 ? 0xff - b : b)), Infinity],
    ['not packed at all', new TextEncoder().encode(OBJ), Infinity],
    ['packed, its connection lost midway', PACKED, PACKED.length >> 1],
  ])('%s fails as a fetch failure, worded for the user on the page', async (_, bytes, failAfter) => {
    const fetched = () => response(body(bytes, 64, failAfter))
    await expect(modelBytes(fetched(), 'http://app.test/m.obj.gz')).rejects.toBeInstanceOf(TypeError)
    vi.stubGlobal('fetch', async () => fetched())
    await expect(fetchModelBytes('http://app.test/m.obj.gz')).rejects.toThrow(MODEL_FETCH_TEXTS.fetchFailed)
  })

  it('stops reading at the limit and says the model is too large', async () => {
    let pieces = 0
    const endless = new ReadableStream<Uint8Array>({
      pull: (controller) => void (pieces++, controller.enqueue(new Uint8Array(1 << 20))),
    })
    await expect(modelBytes(response(endless), 'http://app.test/m.obj')).rejects.toThrow(MODEL_TEXTS.tooLarge)
    expect(pieces).toBeLessThan(MAX_MODEL_BYTES / (1 << 20) + 4)
    const bomb = gzipSync(new Uint8Array(MAX_MODEL_BYTES + 1))
    await expect(modelBytes(response(body(bomb, 1 << 16)), 'http://app.test/m.obj.gz')).rejects.toThrow(
      MODEL_TEXTS.tooLarge,
    )
  })
})

describe('the page’s fetch of a model', () => {
  it('words a refused answer and a failed request, and lets an abort through', async () => {
    vi.stubGlobal('fetch', async () => response('nope', 404))
    await expect(fetchModelBytes('http://app.test/m.obj.gz')).rejects.toThrow(MODEL_FETCH_TEXTS.badStatus)
    vi.stubGlobal('fetch', () => Promise.reject(new TypeError('Failed to fetch')))
    await expect(fetchModelBytes('http://app.test/m.obj.gz')).rejects.toThrow(MODEL_FETCH_TEXTS.fetchFailed)
    const request = new AbortController()
    request.abort()
    vi.stubGlobal('fetch', (_: string, init: RequestInit) => Promise.reject(init.signal?.reason))
    await expect(fetchModelBytes('http://app.test/m.obj.gz', request.signal)).rejects.toMatchObject({
      name: 'AbortError',
    })
  })
})

describe('the parse worker’s fetch', () => {
  /** The worker's replies to one job, its fetch answered by `answer`. */
  async function workerReplies(answer: () => Promise<Response>) {
    const replies: unknown[] = []
    const worker = { postMessage: (reply: unknown) => replies.push(reply), onmessage: null as unknown }
    vi.stubGlobal('self', worker)
    vi.stubGlobal('fetch', answer)
    await import('@/features/products/viewer/objParse.worker')
    await (worker.onmessage as (event: { data: unknown }) => Promise<void>)({
      data: { url: 'http://app.test/m.obj.gz' },
    })
    return replies.slice(1) // after { ready: true }
  }

  it('parses a packed model, leaves a cut or failed one to the page, and reports one past the limit', async () => {
    const [fetched, parsed] = await workerReplies(async () => response(body(PACKED, 100)))
    expect(fetched).toEqual({ fetched: true })
    expect((parsed as { objects: { name: string }[] }).objects.map((o) => o.name)).toContain('Plate')
    vi.resetModules()
    const cut = PACKED.subarray(0, PACKED.length - 9)
    expect(await workerReplies(async () => response(body(cut, 100)))).toEqual([{ fetchFailed: true }])
    vi.resetModules()
    expect(await workerReplies(() => Promise.reject(new TypeError('offline')))).toEqual([{ fetchFailed: true }])
    vi.resetModules()
    const bomb = gzipSync(new Uint8Array(MAX_MODEL_BYTES + 1))
    expect(await workerReplies(async () => response(body(bomb, 1 << 16)))).toEqual([{ error: MODEL_TEXTS.tooLarge }])
  })
})
