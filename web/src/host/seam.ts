// The page's only road to the host: invoke(name, args) and listen(event, handler).
//
// Two carriers speak the same messages: in the desktop window a script message handler ("zelmo") with replies
// delivered through window.__zelmoSeamDeliver; in serve mode a WebSocket to our own origin. Calls out are
// {id, cmd, args}; replies come back as {id, ok, value | error}, events as {event, payload}.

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

function failAllPending(): void {
  for (const call of pending.values()) call.reject(CONNECTION_LOST)
  pending.clear()
}

function openSocket(): Promise<WebSocket> {
  if (socketReady) return socketReady
  socketReady = new Promise<WebSocket>((resolve, reject) => {
    const url = new URL(SEAM_PATH, window.location.href)
    url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:'
    const ws = new WebSocket(url)
    ws.onopen = () => {
      socket = ws
      resolve(ws)
    }
    ws.onmessage = (e) => deliver(typeof e.data === 'string' ? e.data : '')
    ws.onclose = () => {
      socket = null
      socketReady = null
      failAllPending()
      reject(CONNECTION_LOST)
    }
  })
  return socketReady
}

/**
 * True when the host's commands can be called: always in the desktop window; in serve mode once the program has
 * accepted the seam's socket (a page served by anything else, or a program that is gone, gives false). A false
 * is not remembered: the next call asks again.
 */
export async function hostCommandsAvailable(): Promise<boolean> {
  if (isDesktopShell()) return true
  if (typeof window === 'undefined' || typeof WebSocket === 'undefined') return false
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

/** Calls a host command or shell service; resolves with its result or rejects with its error text. */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const id = nextId++
  return new Promise<T>((resolve, reject) => {
    pending.set(id, { resolve: resolve as (v: unknown) => void, reject })
    send(JSON.stringify({ id, cmd, args })).catch((error) => {
      pending.delete(id)
      reject(error)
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
