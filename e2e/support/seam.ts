// The program's seam called from a page the program served (its launch key proves the page is ours), the way the
// page's own client does it: the key as the first message, then {id, cmd, args} out, {id, ok, value | error} back,
// events {event, payload} between.
import type { Page } from 'playwright-core'

export interface SeamReply {
  id: number
  ok: boolean
  value?: unknown
  error?: string
}

export interface SeamExchange {
  /** The replies in the order they arrived; fewer than the calls when the connection closed first. */
  replies: SeamReply[]
  events: Array<{ event: string; payload: unknown }>
}

/** Sends the calls (ids 1, 2, …) over one fresh seam socket; resolves once each has its reply or the socket closed. */
export function seamExchange(page: Page, calls: Array<{ cmd: string; args?: unknown }>): Promise<SeamExchange> {
  return page.evaluate(
    (calls) =>
      new Promise<SeamExchange>((resolve) => {
        const done: SeamExchange = { replies: [], events: [] }
        const ws = new WebSocket(`ws://${location.host}/__zelmo/seam`)
        ws.onopen = () => {
          ws.send(JSON.stringify({ key: sessionStorage.getItem('zelmo-launch-key') }))
          calls.forEach((c, i) => ws.send(JSON.stringify({ id: i + 1, cmd: c.cmd, args: c.args ?? {} })))
        }
        ws.onmessage = (e) => {
          const message = JSON.parse(String(e.data))
          if (typeof message.event === 'string') return void done.events.push(message)
          if (typeof message.id !== 'number') return
          done.replies.push(message)
          if (done.replies.length < calls.length) return
          resolve(done)
          ws.close()
        }
        ws.onclose = () => resolve(done)
      }),
    calls,
  )
}

export interface SeamOutcome {
  /** The reply, or null when the connection closed first (the program ended). */
  reply: SeamReply | null
  events: SeamExchange['events']
}

/** One call, with the events that came before its reply. */
export async function seamCall(page: Page, cmd: string, args: Record<string, unknown> = {}): Promise<SeamOutcome> {
  const { replies, events } = await seamExchange(page, [{ cmd, args }])
  return { reply: replies[0] ?? null, events }
}

export type SeamAnswer = { ok: true; value: unknown } | { ok: false; error: string }

/** One call's answer alone; a connection that closed before the reply is the error "closed". */
export async function invokeFromPage(page: Page, cmd: string, args: Record<string, unknown> = {}): Promise<SeamAnswer> {
  const { reply } = await seamCall(page, cmd, args)
  return reply ? answerOf(reply) : { ok: false, error: 'closed' }
}

const answerOf = (reply: { ok: boolean; value?: unknown; error?: string }): SeamAnswer =>
  reply.ok ? { ok: true, value: reply.value } : { ok: false, error: String(reply.error) }

/** A reply as it came: its outcome and its length on the wire in bytes (UTF-8). */
export interface SeamReplyShape {
  ok: boolean
  error?: string
  bytes: number
}

/** One seam socket of a page that stays open for several calls, as a tab's page keeps its own. */
export interface SeamSession {
  call(cmd: string, args?: Record<string, unknown>): Promise<SeamAnswer>
  /** Sends `text` as it is and waits for the reply to `id`; its value stays in the page. */
  sendRaw(text: string, id: number): Promise<SeamReplyShape>
}

type PageReply = { reply: { ok: boolean; value?: unknown; error?: string }; bytes: number }
type PageSession = { send(text: string, id: number): Promise<PageReply> }
type SessionWindow = Window & { __seamSession?: PageSession }

export async function openSeamSession(page: Page): Promise<SeamSession> {
  await page.evaluate(
    () =>
      new Promise<void>((resolve, reject) => {
        const ws = new WebSocket(`ws://${location.host}/__zelmo/seam`)
        const waiting = new Map<number, (reply: PageReply) => void>()
        ws.onopen = () => {
          ws.send(JSON.stringify({ key: sessionStorage.getItem('zelmo-launch-key') }))
          resolve()
        }
        ws.onerror = () => reject(new Error('the seam did not open'))
        ws.onmessage = (e) => {
          const text = String(e.data)
          const reply = JSON.parse(text)
          waiting.get(reply.id)?.({ reply, bytes: new TextEncoder().encode(text).length })
          waiting.delete(reply.id)
        }
        ;(window as SessionWindow).__seamSession = {
          send: (text, id) =>
            new Promise((done) => {
              waiting.set(id, done)
              ws.send(text)
            }),
        }
      }),
  )
  let nextId = 1
  const send = (text: string, id: number) =>
    page.evaluate(
      async ({ text, id }) => {
        const { reply, bytes } = await (window as SessionWindow).__seamSession!.send(text, id)
        return { ok: reply.ok, error: reply.error, value: bytes > 1_000_000 ? undefined : reply.value, bytes }
      },
      { text, id },
    )
  return {
    async call(cmd, args = {}) {
      const id = nextId++
      return answerOf(await send(JSON.stringify({ id, cmd, args }), id))
    },
    async sendRaw(text, id) {
      const { ok, error, bytes } = await send(text, id)
      return { ok, error, bytes }
    },
  }
}
