// Calls one seam command from inside the page over the serve-mode WebSocket, the way the page itself does.
import type { Page } from 'playwright-core'

export type SeamAnswer = { ok: true; value: unknown } | { ok: false; error: string }

export function invokeFromPage(page: Page, cmd: string, args: Record<string, unknown> = {}): Promise<SeamAnswer> {
  return page.evaluate(
    ({ cmd, args }) =>
      new Promise<SeamAnswer>((resolve) => {
        const url = new URL('/__zelmo/seam', location.href)
        url.protocol = 'ws:'
        const ws = new WebSocket(url)
        ws.onopen = () => {
          // The page's own first message: the launch key it keeps for this tab.
          ws.send(JSON.stringify({ key: sessionStorage.getItem('zelmo-launch-key') }))
          ws.send(JSON.stringify({ id: 1, cmd, args }))
        }
        ws.onmessage = (e) => {
          const reply = JSON.parse(String(e.data))
          if (reply.id !== 1) return
          resolve(reply.ok ? { ok: true, value: reply.value } : { ok: false, error: String(reply.error) })
          ws.close()
        }
        ws.onclose = () => resolve({ ok: false, error: 'closed' })
      }),
    { cmd, args },
  )
}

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
      const reply = await send(JSON.stringify({ id, cmd, args }), id)
      return reply.ok ? { ok: true, value: reply.value } : { ok: false, error: String(reply.error) }
    },
    async sendRaw(text, id) {
      const { ok, error, bytes } = await send(text, id)
      return { ok, error, bytes }
    },
  }
}
