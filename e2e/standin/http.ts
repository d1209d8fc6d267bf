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
}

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

export function sendReply(res: ServerResponse, reply: Reply): void {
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
