// Request and reply shapes of the stand-in, the service's envelope, and CORS for the page's own origins.
import type { IncomingHttpHeaders, IncomingMessage, ServerResponse } from 'node:http'

export const MAX_BODY_BYTES = 1 << 20

export interface StandinRequest {
  method: string
  path: string
  query: URLSearchParams
  params: Record<string, string>
  headers: IncomingHttpHeaders
  /** The body read as JSON when it was sent as JSON; undefined otherwise. */
  body: unknown
  rawBody: Buffer
  /** The request as it arrives, for routes that read their own body. */
  incoming: IncomingMessage
}

export interface Reply {
  status: number
  body?: unknown
  headers?: Record<string, string>
  /** A streamed reply: the body is written piece by piece, chunked and uncompressed, each piece sent at once. */
  stream?: (out: ReplyStream) => Promise<void>
}

/** What a streamed reply writes to. Waits and writes end early once the client has gone. */
export interface ReplyStream {
  write(piece: string | Uint8Array): Promise<void>
  /** Waits, or less when the client goes away meanwhile. */
  pause(ms: number): Promise<void>
  /** Ends the connection without finishing the reply (a cut stream). */
  cut(): void
  readonly gone: boolean
}

export const streamed = (stream: Reply['stream'], headers: Record<string, string> = {}): Reply => ({
  status: 200,
  headers,
  stream,
})

/** A refusal that a handler throws; it becomes the reply {success: false, message}. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message)
  }
}

export const ok = (data?: unknown, extra: Record<string, unknown> = {}): Reply => ({
  status: 200,
  body: { success: true, ...(data !== undefined && { data }), ...extra },
})

export const refusal = (status: number, message: string): Reply => ({
  status,
  body: { success: false, message },
})

/** The object body of a request, or a 400 refusal. */
export function objectBody(req: StandinRequest): Record<string, unknown> {
  const body = req.body
  if (typeof body !== 'object' || body === null || Array.isArray(body)) {
    throw new HttpError(400, 'Forespørselen mangler et JSON-objekt.')
  }
  return body as Record<string, unknown>
}

/** The page's origins: serve mode on loopback (any port) and the desktop window. */
export function isAllowedOrigin(origin: string | undefined): origin is string {
  if (!origin) return false
  if (origin === 'zelmo://localhost') return true
  return /^http:\/\/(127\.0\.0\.1|localhost|\[::1\]):\d{1,5}$/.test(origin)
}

export function applyCors(req: IncomingMessage, res: ServerResponse): void {
  const origin = req.headers.origin
  res.setHeader('Vary', 'Origin')
  if (!isAllowedOrigin(origin)) return
  res.setHeader('Access-Control-Allow-Origin', origin)
  if (req.method === 'OPTIONS') {
    res.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, PATCH, DELETE')
    res.setHeader('Access-Control-Allow-Headers', 'Authorization, Content-Type, Accept')
    res.setHeader('Access-Control-Max-Age', '600')
  }
}

export function readBody(req: IncomingMessage, limit = MAX_BODY_BYTES): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = []
    let size = 0
    req.on('data', (chunk: Buffer) => {
      size += chunk.length
      if (size > limit) {
        reject(new HttpError(413, 'Forespørselen er for stor.'))
        req.destroy()
        return
      }
      chunks.push(chunk)
    })
    req.on('end', () => resolve(Buffer.concat(chunks)))
    req.on('error', reject)
  })
}

export function parseJsonBody(req: IncomingMessage, raw: Buffer): unknown {
  const type = req.headers['content-type'] ?? ''
  if (!type.includes('application/json') || raw.length === 0) return undefined
  try {
    return JSON.parse(raw.toString('utf8'))
  } catch {
    throw new HttpError(400, 'Ugyldig JSON i forespørselen.')
  }
}

async function sendStream(res: ServerResponse, reply: Reply, stream: NonNullable<Reply['stream']>): Promise<void> {
  let gone = false
  const goneWaiters = new Set<() => void>()
  res.on('close', () => {
    gone = true
    for (const wake of goneWaiters) wake()
  })
  res.socket?.setNoDelay(true)
  // The reply begins (status and headers) with its first piece, so a pause before that is a slow first byte.
  const begin = () => {
    if (!res.headersSent) res.writeHead(reply.status, { 'Cache-Control': 'no-store', ...reply.headers })
  }
  const out: ReplyStream = {
    get gone() {
      return gone
    },
    write: (piece) =>
      new Promise<void>((resolve) => {
        if (gone) return resolve()
        begin()
        res.write(piece, () => resolve())
      }),
    pause: (ms) =>
      new Promise<void>((resolve) => {
        if (gone) return resolve()
        const wake = () => {
          clearTimeout(timer)
          goneWaiters.delete(wake)
          resolve()
        }
        const timer = setTimeout(wake, ms)
        goneWaiters.add(wake)
      }),
    cut: () => {
      gone = true
      res.destroy()
    },
  }
  try {
    await stream(out)
    if (!gone) {
      begin()
      res.end()
    }
  } catch (error) {
    console.error('[standin] streamed reply', error)
    res.destroy()
  }
}

export async function sendReply(res: ServerResponse, reply: Reply): Promise<void> {
  if (reply.stream) return sendStream(res, reply, reply.stream)
  for (const [name, value] of Object.entries(reply.headers ?? {})) res.setHeader(name, value)
  if (reply.body === undefined) {
    res.writeHead(reply.status).end()
    return
  }
  if (Buffer.isBuffer(reply.body) || typeof reply.body === 'string') {
    res.writeHead(reply.status).end(reply.body)
    return
  }
  res.writeHead(reply.status, { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(reply.body))
}
