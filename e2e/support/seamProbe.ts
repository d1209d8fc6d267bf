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
