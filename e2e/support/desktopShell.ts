// Makes a serve-mode page believe it runs in the desktop window: a script message bridge like the window's own,
// which answers some shell commands from a store in the test and passes every other command to the program's real
// seam. Answered here: the remembered sign-in commands, the save dialog ("plugin:dialog|save", with the paths the
// test lines up, cancel when none is left) and the file write ("plugin:fs|write_file", kept in the store, only to
// a path that the save dialog gave, as the window's file-write rule demands). Lets tests drive the remembered
// sign-in and the export roads without a desktop session, and check the bytes an export writes.
import type { Page } from 'playwright-core'

export interface LoginCredentials {
  email: string
  password: string
}

export interface FakeCredentialStore {
  credentials: LoginCredentials | null
  /** Commands that fail: the sign-in commands with the credential store's error, a file write with the host's. */
  failing: Set<string>
  /** Every command answered here, in order. */
  calls: Array<{ cmd: string; args: Record<string, unknown> }>
  /** What the next save dialogs answer, in order: a path, or null for a cancelled dialog. Empty: cancelled. */
  saveChoices: Array<string | null>
  /** The files written, by path. */
  files: Map<string, Buffer>
}

export function credentialStore(): FakeCredentialStore {
  return { credentials: null, failing: new Set(), calls: [], saveChoices: [], files: new Map() }
}

/** The commands the fake shell answers itself; every other one goes to the program. */
const LOCAL_COMMANDS = [
  'load_login_credentials',
  'save_login_credentials',
  'forget_login_credentials',
  'plugin:dialog|save',
  'plugin:fs|write_file',
]

function answer(store: FakeCredentialStore, admitted: Set<string>, cmd: string, args: Record<string, unknown>) {
  store.calls.push({ cmd, args })
  if (store.failing.has(cmd)) {
    if (cmd === 'plugin:fs|write_file') throw new Error(`failed to write file at path: ${String(args.path)}`)
    throw new Error('Legitimasjonslageret er ikke tilgjengelig.')
  }
  if (cmd === 'plugin:dialog|save') {
    const chosen = store.saveChoices.shift() ?? null
    if (chosen !== null) admitted.add(chosen)
    return chosen
  }
  if (cmd === 'plugin:fs|write_file') {
    const path = String(args.path)
    if (!admitted.has(path)) throw new Error(`forbidden path: ${path}`)
    if (typeof args.base64 !== 'string') throw new Error('invalid args `base64`: expected text')
    store.files.set(path, Buffer.from(args.base64, 'base64'))
    return null
  }
  if (cmd === 'load_login_credentials') return store.credentials
  if (cmd === 'save_login_credentials') store.credentials = args.credentials as LoginCredentials
  if (cmd === 'forget_login_credentials') store.credentials = null
  return null
}

export async function installDesktopShell(page: Page, store: FakeCredentialStore): Promise<void> {
  const admitted = new Set<string>()
  await page.exposeFunction('__zelmoTestShell', (cmd: string, args: Record<string, unknown>) =>
    answer(store, admitted, cmd, args),
  )
  await page.addInitScript((local: string[]) => {
    type Message = { id: number; cmd: string; args: Record<string, unknown> }
    const w = window as unknown as {
      webkit: unknown
      __zelmoSeamDeliver?: (raw: string) => void
      __zelmoTestShell: (cmd: string, args: unknown) => Promise<unknown>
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
            if (!local.includes(message.cmd)) return void seam().then((ws) => ws.send(text))
            w.__zelmoTestShell(message.cmd, message.args).then(
              (value) => reply({ id: message.id, ok: true, value: value ?? null }),
              (error: Error) => reply({ id: message.id, ok: false, error: error.message }),
            )
          },
        },
      },
    }
  }, LOCAL_COMMANDS)
}
