// The page's only road to the host: invoke(name, args) and listen(event, handler).
//
// Two carriers speak the same messages: in the desktop window a script message handler ("zelmo") with replies
// delivered through window.__zelmoSeamDeliver; in serve mode a WebSocket to our own origin. Calls out are
// {id, cmd, args}; replies come back as {id, ok, value | error}, events as {event, payload}.
//
// Serve mode proves the page is ours with the program's launch key: the start address carries it in its fragment
// ("/#key=<hex>", never sent to a server), the page keeps it in this origin's session storage and sends {key} as the
// socket's first message. Session storage survives a reload of the tab but ends with it, and no other port's page
// can read it; local storage would keep a dead key on disk long after the launch it belonged to.

import { readonly, ref } from 'vue'

type Pending = { resolve: (value: unknown) => void; reject: (error: unknown) => void }
type EventHandler = (payload: unknown) => void
type SeamMessage = { id?: number; ok?: boolean; value?: unknown; error?: unknown; event?: string; payload?: unknown }

interface WebkitBridge {
  postMessage(message: string): void
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { zelmo?: WebkitBridge } }
    __zelmoSeamDeliver?: (message: string) => void
  }
}

export const SEAM_PATH = '/__zelmo/seam'
const CONNECTION_LOST = 'Forbindelsen til programmet ble brutt.'
/** How long serve mode waits for the program to accept the seam's socket before it counts as absent. */
export const SEAM_ANSWER_WAIT_MS = 5000
export const LAUNCH_KEY_STORAGE = 'zelmo-launch-key'
/** The host closes the socket with this code when its first message does not carry this launch's key. */
export const STALE_KEY_CLOSE_CODE = 4403

/** How long a tab whose program has stopped waits between its tries to reach it again. */
export const SEAM_RETRY_WAIT_MS = 5000

/**
 * Whether this tab may use the host: "refused-*" when it has no key or one from an earlier start, "stopped" when the
 * program that served it no longer answers.
 */
export type SeamAccess = 'unchecked' | 'refused-missing' | 'refused-stale' | 'stopped'
export const SEAM_ACCESS_TEXTS = {
  'refused-missing': {
    title: 'Åpne programmets startadresse',
    text:
      'Denne fanen ble ikke åpnet fra adressen ZELMO Intern skrev ut da det startet, så den får ikke bruke ' +
      'programmets verktøy. Åpne den adressen (den begynner med http://127.0.0.1 og slutter med #key=…).',
  },
  'refused-stale': {
    title: 'Programmet er startet på nytt',
    text:
      'Denne fanen hører til en tidligere kjøring av ZELMO Intern, og nøkkelen den har, gjelder ikke lenger. ' +
      'Åpne den nye adressen programmet skrev ut da det startet (den slutter med #key=…).',
  },
  stopped: {
    title: 'Programmet er stoppet',
    text:
      'ZELMO Intern er stoppet, så det denne fanen viser, kan ikke lenger brukes. ' +
      'Start programmet igjen og åpne den nye adressen det skriver ut (den slutter med #key=…).',
  },
} as const
const access = ref<SeamAccess>('unchecked')
export const seamAccess = readonly(access)

const pending = new Map<number, Pending>()
const handlers = new Map<string, Set<EventHandler>>()
let nextId = 1
let socket: WebSocket | null = null
let socketReady: Promise<WebSocket> | null = null

/** True when the page runs inside the desktop program's own window. */
export function isDesktopShell(): boolean {
  return typeof window !== 'undefined' && !!window.webkit?.messageHandlers?.zelmo
}

function deliver(raw: string): void {
  let message: SeamMessage
  try {
    message = JSON.parse(raw) as SeamMessage
  } catch {
    return
  }
  if (typeof message.event === 'string') {
    for (const handler of handlers.get(message.event) ?? []) {
      try {
        handler(message.payload)
      } catch (error) {
        console.error('[Seam] Feil i hendelsesbehandler:', error)
      }
    }
    return
  }
  if (typeof message.id !== 'number') return
  const call = pending.get(message.id)
  if (!call) return
  pending.delete(message.id)
  if (message.ok) call.resolve(message.value ?? null)
  else call.reject(message.error)
}

function failAllPending(reason: string): void {
  for (const call of pending.values()) call.reject(reason)
  pending.clear()
}

/**
 * Takes the launch key out of a start address ("/#key=<hex>") into this tab's session storage and drops it from the
 * address bar and history. Call it before the router reads the address.
 */
export function adoptLaunchKey(): void {
  // A new start address pasted into an open tab changes only the fragment: take its key and load the page afresh.
  window.addEventListener('hashchange', () => {
    if (takeLaunchKey()) window.location.reload()
  })
  takeLaunchKey()
}

function takeLaunchKey(): boolean {
  const match = /^#key=([0-9a-f]+)$/.exec(window.location.hash)
  if (!match) return false
  try {
    window.sessionStorage.setItem(LAUNCH_KEY_STORAGE, match[1])
  } catch (error) {
    console.error('[Seam] Kunne ikke lagre programmets nøkkel:', error)
  }
  window.history.replaceState(window.history.state, '', window.location.pathname + window.location.search)
  return true
}

function storedLaunchKey(): string | null {
  try {
    return window.sessionStorage.getItem(LAUNCH_KEY_STORAGE)
  } catch {
    return null
  }
}

function refuse(state: Exclude<SeamAccess, 'unchecked' | 'stopped'>): string {
  clearTimeout(retryTimer)
  access.value = state
  return SEAM_ACCESS_TEXTS[state].text
}

let retryTimer: ReturnType<typeof setTimeout> | undefined

/**
 * The open seam closed without a refusal: the program has stopped, or only the connection ended. One try at once
 * tells them apart; while the program stays away the tab says so and tries again now and then, so that a program
 * started again on the same port turns the notice into the restart's (its key is another).
 */
function reconnect(): void {
  clearTimeout(retryTimer)
  openSocket({ retry: true }).then(
    () => {
      if (access.value === 'stopped') access.value = 'unchecked'
    },
    () => {
      if (access.value !== 'unchecked' && access.value !== 'stopped') return
      access.value = 'stopped'
      retryTimer = setTimeout(reconnect, SEAM_RETRY_WAIT_MS)
    },
  )
}

function openSocket({ retry = false } = {}): Promise<WebSocket> {
  if (socketReady) return socketReady
  // A refused tab stays refused: the cure is a new start address, which loads the page afresh. A tab whose program
  // has stopped fails its calls at once; only its own tries reach out.
  if (access.value !== 'unchecked' && !(retry && access.value === 'stopped'))
    return Promise.reject(SEAM_ACCESS_TEXTS[access.value].text)
  const key = storedLaunchKey()
  if (!key) return Promise.reject(refuse('refused-missing'))
  const ready = new Promise<WebSocket>((resolve, reject) => {
    const url = new URL(SEAM_PATH, window.location.href)
    url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:'
    const ws = new WebSocket(url)
    ws.onopen = () => {
      ws.send(JSON.stringify({ key }))
      socket = ws
      resolve(ws)
    }
    ws.onmessage = (e) => deliver(typeof e.data === 'string' ? e.data : '')
    ws.onclose = (e) => {
      const stale = e.code === STALE_KEY_CLOSE_CODE
      const reason = stale ? refuse('refused-stale') : CONNECTION_LOST
      const wasOpen = socket === ws
      if (wasOpen) socket = null
      if (socketReady === ready) socketReady = null
      failAllPending(reason)
      reject(reason)
      if (wasOpen && !stale) reconnect()
    }
  })
  socketReady = ready
  return ready
}

/** In serve mode opens the seam at once, so a tab without a valid launch key learns it before the first click. */
export function checkSeamAccess(): void {
  if (!isDesktopShell()) void openSocket().catch(() => undefined)
}

/**
 * True when the host's commands can be called: always in the desktop window; in serve mode once the program has
 * accepted the seam's socket (a page served by anything else, or a program that is gone, gives false). A false
 * is not remembered: the next call asks again.
 */
export async function hostCommandsAvailable(): Promise<boolean> {
  if (isDesktopShell()) return true
  if (typeof window === 'undefined' || typeof WebSocket === 'undefined') return false
  if (access.value !== 'unchecked') return false
  let timer: ReturnType<typeof setTimeout> | undefined
  const noAnswer = new Promise<never>((_resolve, reject) => {
    timer = setTimeout(() => reject(new Error('no answer')), SEAM_ANSWER_WAIT_MS)
  })
  try {
    await Promise.race([openSocket(), noAnswer])
    return true
  } catch {
    return false
  } finally {
    clearTimeout(timer)
  }
}

// In the desktop window replies and events arrive through this function: install it at once, so an event the host
// sends before the page's first call is not lost.
if (isDesktopShell()) window.__zelmoSeamDeliver ??= deliver

async function send(text: string): Promise<void> {
  const bridge = window.webkit?.messageHandlers?.zelmo
  if (bridge) {
    window.__zelmoSeamDeliver ??= deliver
    bridge.postMessage(text)
    return
  }
  const ws = socket ?? (await openSocket())
  ws.send(text)
}

/**
 * How long a call may wait for its reply before invoke() gives up on it. Every command the host bounds itself ends
 * well inside it: the longest are the keyring's (up to two minutes while the user unlocks it), a PLC read (21 s with
 * the page's time limit, each read behind those queued before it), a host inspection (under a minute) and an update
 * check (its service may stall a minute). A reply that comes later is dropped.
 */
export const CALL_TIME_LIMIT_MS = 5 * 60_000
/**
 * Calls that wait as long as the user does, or on a download of any size: a native dialog, the administrator prompt
 * of an adapter change, the updater's download. They have no time limit; the host ends each of them itself.
 */
const CALLS_WITHOUT_TIME_LIMIT = new Set([
  'plugin:dialog|save',
  'plugin:dialog|message',
  'plugin:updater|download_and_install',
  'set_network_adapter_ipv4',
  'set_network_adapter_enabled',
])

export function callTimedOutText(cmd: string): string {
  return `Programmet svarte ikke på kallet «${cmd}» innen ${CALL_TIME_LIMIT_MS / 60_000} minutter. Prøv igjen.`
}

/** Calls a host command or shell service; resolves with its result or rejects with its error text. */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const id = nextId++
  return new Promise<T>((resolve, reject) => {
    let timer: ReturnType<typeof setTimeout> | undefined
    const settled =
      <V>(settle: (value: V) => void) =>
      (value: V) => {
        clearTimeout(timer)
        settle(value)
      }
    const call: Pending = { resolve: settled(resolve as (v: unknown) => void), reject: settled(reject) }
    pending.set(id, call)
    if (!CALLS_WITHOUT_TIME_LIMIT.has(cmd)) {
      timer = setTimeout(() => {
        if (pending.delete(id)) reject(callTimedOutText(cmd))
      }, CALL_TIME_LIMIT_MS)
    }
    send(JSON.stringify({ id, cmd, args })).catch((error) => {
      pending.delete(id)
      call.reject(error)
    })
  })
}

/** Subscribes to a host event; returns the function that ends the subscription. */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  let set = handlers.get(event)
  if (!set) handlers.set(event, (set = new Set()))
  const wrapped = handler as EventHandler
  set.add(wrapped)
  // In serve mode events only flow over an open socket.
  if (!isDesktopShell()) void openSocket().catch(() => undefined)
  return () => {
    set.delete(wrapped)
  }
}

/** For tests: feeds one raw message as if it came from the host. */
export const deliverForTest = deliver
