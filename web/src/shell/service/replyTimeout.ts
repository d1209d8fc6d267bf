// A service call that gets no reply must not leave the page waiting for ever. The limit covers the wait for the
// reply to begin; reading its body (downloads, streams) is not limited, but for a JSON reply (readJsonBody), whose
// page waits for the whole of it, a body that stops coming fails after the same limit. A caller that passes its own
// abort signal chooses its own limit.
//
// A request with a body must not fail while that body is still being sent: fetch cannot tell when it has gone,
// so the limit grows with the body's size at the slowest upload rate we expect (a ship's link, 64 KiB/s). A
// stream body, whose size is unknown, gets the plain limit only once fetch has read it to its end.

export const SERVICE_REPLY_TIMEOUT_MS = 30_000
export const ASSUMED_UPLOAD_BYTES_PER_SECOND = 64 * 1024
export const SERVICE_TIMEOUT_MESSAGE = 'Tjenesten svarte ikke innen 30 sekunder. Prøv igjen.'
export const UPLOAD_TIMEOUT_MESSAGE = 'Tjenesten svarte ikke i tide på opplastingen. Prøv igjen.'

const utf8Bytes = (text: string) => new TextEncoder().encode(text).byteLength
// Room for a multipart part's boundary and headers.
const PART_OVERHEAD_BYTES = 256

/** The bytes a request body will take on the wire (multipart framing estimated); null for a stream. */
export function requestBodyBytes(body: BodyInit | null | undefined): number | null {
  if (body === null || body === undefined) return 0
  if (typeof body === 'string') return utf8Bytes(body)
  if (body instanceof Blob) return body.size
  if (body instanceof ArrayBuffer) return body.byteLength
  if (ArrayBuffer.isView(body)) return body.byteLength
  if (body instanceof URLSearchParams) return body.toString().length
  if (body instanceof FormData) {
    let total = 0
    for (const [name, value] of body.entries()) {
      total += PART_OVERHEAD_BYTES + utf8Bytes(name)
      total += typeof value === 'string' ? utf8Bytes(value) : value.size + utf8Bytes(value.name)
    }
    return total
  }
  return null
}

/** How long to wait for the reply to a request with this body, counted from the start of the call. */
export function replyTimeoutMs(bodyBytes: number): number {
  return SERVICE_REPLY_TIMEOUT_MS + Math.ceil((bodyBytes / ASSUMED_UPLOAD_BYTES_PER_SECOND) * 1000)
}

export async function fetchWithReplyTimeout(input: string | URL, init: RequestInit = {}): Promise<Response> {
  if (init.signal) return fetch(input, init)
  const controller = new AbortController()
  let timer: ReturnType<typeof setTimeout> | undefined
  let message = SERVICE_TIMEOUT_MESSAGE
  const startLimit = (ms: number) => (timer = setTimeout(() => controller.abort(), ms))

  let body = init.body
  const bodyBytes = requestBodyBytes(body)
  if (bodyBytes === null) {
    // The stream is passed through unchanged; its end starts the wait for the reply.
    body = (body as ReadableStream<Uint8Array>).pipeThrough(
      new TransformStream<Uint8Array, Uint8Array>({ flush: () => void startLimit(SERVICE_REPLY_TIMEOUT_MS) }),
    )
  } else {
    const limit = replyTimeoutMs(bodyBytes)
    // A body that adds less than a second keeps the plain limit's wording.
    if (limit >= SERVICE_REPLY_TIMEOUT_MS + 1000) message = UPLOAD_TIMEOUT_MESSAGE
    startLimit(limit)
  }
  try {
    return await fetch(input, { ...init, body, signal: controller.signal })
  } catch (error) {
    if (controller.signal.aborted) throw new Error(message, { cause: error })
    throw error
  } finally {
    clearTimeout(timer)
  }
}

/** The failure of a reply that did not come in time: callers that turn other read failures into texts of their own
 * let this one through. */
export class ServiceTimeoutError extends Error {}

/**
 * A reply's body read as JSON, within the plain limit counted from now: a service that sends the head of its reply
 * and then stops must not leave the page waiting for ever. Fails as reply.json() does on a body that is not JSON,
 * and with a ServiceTimeoutError (the read cancelled) when the body has not all come within the limit.
 */
export async function readJsonBody(reply: Response, limitMs = SERVICE_REPLY_TIMEOUT_MS): Promise<unknown> {
  if (!reply.body) return reply.json()
  const reader = reply.body.getReader()
  const decoder = new TextDecoder()
  let text = ''
  let timer: ReturnType<typeof setTimeout> | undefined
  const expired = new Promise<'expired'>((resolve) => (timer = setTimeout(() => resolve('expired'), limitMs)))
  try {
    for (;;) {
      const step = await Promise.race([reader.read(), expired])
      if (step === 'expired') {
        reader.cancel().catch(() => undefined)
        throw new ServiceTimeoutError(SERVICE_TIMEOUT_MESSAGE)
      }
      if (step.done) break
      text += decoder.decode(step.value, { stream: true })
    }
  } finally {
    clearTimeout(timer)
  }
  return JSON.parse(text + decoder.decode())
}
