// Makes a serve-mode page believe it runs in the desktop window: a script message bridge like the window's own,
// which answers the remembered sign-in commands from a store in the test and passes every other command to the
// program's real seam. Lets tests drive the page's remembered sign-in without a desktop session.
import type { Page } from 'playwright-core'

export interface LoginCredentials {
  email: string
  password: string
}

export interface FakeCredentialStore {
  credentials: LoginCredentials | null
  failing: Set<string>
  calls: Array<{ cmd: string; args: Record<string, unknown> }>
}

export function credentialStore(): FakeCredentialStore {
  return { credentials: null, failing: new Set(), calls: [] }
}

export async function installDesktopShell(page: Page, store: FakeCredentialStore): Promise<void> {
  await page.exposeFunction('__zelmoTestCredentials', (cmd: string, args: Record<string, unknown>) => {
    store.calls.push({ cmd, args })
    if (store.failing.has(cmd)) throw new Error('Legitimasjonslageret er ikke tilgjengelig.')
    if (cmd === 'load_login_credentials') return store.credentials
    if (cmd === 'save_login_credentials') store.credentials = args.credentials as LoginCredentials
    if (cmd === 'forget_login_credentials') store.credentials = null
    return null
  })
  await page.addInitScript(() => {
    type Message = { id: number; cmd: string; args: Record<string, unknown> }
    const w = window as unknown as {
      webkit: unknown
      __zelmoSeamDeliver?: (raw: string) => void
      __zelmoTestCredentials: (cmd: string, args: unknown) => Promise<unknown>
    }
    const reply = (raw: unknown) => w.__zelmoSeamDeliver?.(JSON.stringify(raw))
    let socket: Promise<WebSocket> | null = null
    const seam = () =>
      (socket ??= new Promise((resolve) => {
        const ws = new WebSocket(`ws://${location.host}/__zelmo/seam`)
        ws.onopen = () => {
          ws.send(JSON.stringify({ key: sessionStorage.getItem('zelmo-launch-key') }))
          resolve(ws)
        }
        ws.onmessage = (e) => w.__zelmoSeamDeliver?.(String(e.data))
      }))
    w.webkit = {
      messageHandlers: {
        zelmo: {
          postMessage(text: string) {
            const message = JSON.parse(text) as Message
            if (!message.cmd.endsWith('_login_credentials')) return void seam().then((ws) => ws.send(text))
            w.__zelmoTestCredentials(message.cmd, message.args).then(
              (value) => reply({ id: message.id, ok: true, value: value ?? null }),
              (error: Error) => reply({ id: message.id, ok: false, error: error.message }),
            )
          },
        },
      },
    }
  })
}
