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
  if (!reply) return { ok: false, error: 'closed' }
  return reply.ok ? { ok: true, value: reply.value } : { ok: false, error: String(reply.error) }
}
