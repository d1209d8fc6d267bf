// One call through the program's seam from a page the program served (its launch key proves the page is ours), the way
// the page's own client sends it: {id, cmd, args} out, {id, ok, value | error} back, events {event, payload} between.
import type { Page } from 'playwright-core'

export interface SeamOutcome {
  /** The reply, or null when the connection closed first (the program ended). */
  reply: { ok: boolean; value?: unknown; error?: string } | null
  events: Array<{ event: string; payload: unknown }>
}

export function seamCall(page: Page, cmd: string, args: Record<string, unknown> = {}): Promise<SeamOutcome> {
  return page.evaluate(
    ({ cmd, args }) =>
      new Promise<SeamOutcome>((resolve) => {
        const events: SeamOutcome['events'] = []
        const ws = new WebSocket(`ws://${location.host}/__zelmo/seam`)
        ws.onopen = () => {
          ws.send(JSON.stringify({ key: sessionStorage.getItem('zelmo-launch-key') }))
          ws.send(JSON.stringify({ id: 1, cmd, args }))
        }
        ws.onmessage = (e) => {
          const message = JSON.parse(String(e.data))
          if (typeof message.event === 'string') return void events.push(message)
          if (message.id !== 1) return
          resolve({ reply: message, events })
          ws.close()
        }
        ws.onclose = () => resolve({ reply: null, events })
      }),
    { cmd, args },
  )
}
