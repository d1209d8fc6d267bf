// The assistant's requests on the company's service: the conversation history (JSON envelope) and the chat
// question, whose answer arrives as newline-delimited JSON events read while they come.
import { authFetch } from '@/shell/service/authFetch'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { errorText } from '@/lib/errorText'
import { parseServiceTime } from '@/lib/serviceTime'
import { serviceJson } from '@/shell/service/serviceJson'
import { SERVICE_REPLY_TIMEOUT_MS, SERVICE_TIMEOUT_MESSAGE } from '@/shell/service/replyTimeout'

export interface AiSource {
  id: string | number
  type: string
  title: string
  detail?: string
}

export interface AiConversationSummary {
  id: string
  title: string
  preview: string
  updatedAt: Date
}

export interface AiChatMessage {
  id: string
  role: string
  content: string
  time: Date
  sources?: AiSource[]
}

export type AiStreamEvent =
  | { type: 'start'; conversation_id?: number | null }
  | { type: 'delta'; delta?: string }
  | {
      type: 'done'
      conversation_id?: number | null
      message?: { id?: string | number; content?: string; sources?: AiSource[] | null }
    }
  | { type: 'error'; message?: string }
  | { type?: unknown; [field: string]: unknown }

/** How long an answer may send nothing at all before it counts as stalled. */
export const ANSWER_STALL_MS = 90_000
export const ANSWER_STALL_MESSAGE = 'AI-tjenesten sluttet å svare.'
export const INVALID_REPLY_MESSAGE = 'Serveren returnerte et ugyldig svar.'

/** A service date-time as a date; a missing, empty or unreadable value is the current time. */
export function parseServerTime(value: unknown): Date {
  const time = parseServiceTime(value)
  return time === null ? new Date() : new Date(time)
}

/** The error's own message when it has one, else the fallback. */
export function errorTextOf(error: unknown, fallback: string): string {
  return error instanceof Error ? errorText(error, fallback) : fallback
}

export const aiUrl = (path: string) => `${API_BASE_V3}${path.startsWith('/') ? '' : '/'}${path}`

/** A GET of the assistant's API: the envelope's `data` when `success` is true, else a failure with its text. */
export function aiApiRequest<T>(path: string): Promise<T> {
  return serviceJson<T>(aiUrl(path), 'Forespørselen feilet.', {
    requireData: false,
    notJsonText: INVALID_REPLY_MESSAGE,
  })
}

/**
 * Sends a question. The caller's signal ends the request at any time (also while the answer is read); until
 * the reply begins the shell's own limit applies too, with the shell's text.
 */
export async function openAnswerStream(
  message: string,
  conversationId: number | null,
  signal: AbortSignal,
): Promise<Response> {
  const combined = new AbortController()
  if (signal.aborted) combined.abort(signal.reason)
  else signal.addEventListener('abort', () => combined.abort(signal.reason), { once: true })
  let timedOut = false
  const timer = setTimeout(() => {
    timedOut = true
    combined.abort()
  }, SERVICE_REPLY_TIMEOUT_MS)
  try {
    return await authFetch(aiUrl('/ai/chat'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ message, conversation_id: conversationId }),
      signal: combined.signal,
    })
  } catch (error) {
    if (timedOut && !signal.aborted) throw new Error(SERVICE_TIMEOUT_MESSAGE, { cause: error })
    throw error
  } finally {
    clearTimeout(timer)
  }
}

function parseLine(line: string): unknown {
  return JSON.parse(line)
}

export interface StreamReadOptions {
  /** A wait for bytes longer than this fails with ANSWER_STALL_MESSAGE. */
  idleLimitMs?: number
  /** Ends the reading at once with the signal's reason. */
  signal?: AbortSignal
}

/** One read that gives up on a stall or an abort; the reader is cancelled then. */
function guardedRead<T>(reader: ReadableStreamDefaultReader<T>, { idleLimitMs, signal }: StreamReadOptions) {
  signal?.throwIfAborted()
  if (!idleLimitMs && !signal) return reader.read()
  let timer: ReturnType<typeof setTimeout> | undefined
  let onAbort: (() => void) | undefined
  const stopped = new Promise<never>((_, reject) => {
    // Rejected before the cancel: cancelling settles the pending read as a normal end, which must not win.
    const stop = (reason: unknown) => {
      reject(reason)
      void reader.cancel().catch(() => {})
    }
    if (idleLimitMs) timer = setTimeout(() => stop(new Error(ANSWER_STALL_MESSAGE)), idleLimitMs)
    onAbort = () => stop(signal!.reason)
    signal?.addEventListener('abort', onAbort, { once: true })
  })
  return Promise.race([reader.read(), stopped]).finally(() => {
    clearTimeout(timer)
    if (onAbort) signal?.removeEventListener('abort', onAbort)
  })
}

/**
 * Reads newline-delimited JSON events from a byte stream and hands each to `onEvent`, waiting for it before
 * the next. Blank lines are skipped, lines that are not JSON are logged and skipped, and the last line is taken
 * even without its "\n". A failing handler ends the reading with its error. Time spent in the handler does not
 * count towards `idleLimitMs`.
 */
export async function readAnswerStream(
  body: ReadableStream<Uint8Array>,
  onEvent: (event: AiStreamEvent) => void | Promise<void>,
  options: StreamReadOptions = {},
): Promise<void> {
  const reader = body.getReader()
  const decoder = new TextDecoder('utf-8')
  let buffer = ''
  try {
    for (;;) {
      const { done, value } = await guardedRead(reader, options)
      if (done) break
      buffer += decoder.decode(value, { stream: true })
      const lines = buffer.split('\n')
      buffer = lines.pop() ?? ''
      for (const raw of lines) {
        const line = raw.trim()
        if (!line) continue
        let event: unknown
        try {
          event = parseLine(line)
        } catch {
          console.warn('Kunne ikke lese AI stream-event:', line)
          continue
        }
        await onEvent(event as AiStreamEvent)
      }
    }
  } catch (error) {
    // Reading stops here: the service's connection is let go rather than drained.
    void reader.cancel().catch(() => {})
    throw error
  } finally {
    try {
      reader.releaseLock()
    } catch {
      // a read still pending after a stall; the cancel above ends it
    }
  }
  buffer += decoder.decode()
  const last = buffer.trim()
  if (!last) return
  let event: unknown
  try {
    event = parseLine(last)
  } catch (error) {
    console.warn('Kunne ikke lese siste AI stream-event:', error)
    return
  }
  await onEvent(event as AiStreamEvent)
}
