// Keeps the browser on loopback. Every Chromium that launchBrowser starts sends whatever is not for a loopback host
// to a small proxy of this test process, which refuses it (403; nothing is forwarded): the page's requests and the
// browser's own background calls alike. Every request a page makes (plain requests, pictures, WebSockets, from any
// context of the browser) to a host outside loopback is also recorded, and the hooks of guardHooks.ts (a set-up
// file of every test file) fail the test, or the file, during which that happened. Only loopback hosts bypass the
// proxy (link-local addresses, which Chromium bypasses too by default, do not).
import { createServer, type Server } from 'node:http'
import type { AddressInfo, Socket } from 'node:net'
import type { Browser, BrowserContext } from 'playwright-core'

export interface OutsideRequest {
  /** The method, or "WebSocket". */
  method: string
  url: string
}

const recorded: OutsideRequest[] = []

/** The page requests outside loopback since the last call, oldest first; the record is emptied. */
export function takeOutsideRequests(): OutsideRequest[] {
  return recorded.splice(0)
}

/** Throws the guard's failure when a page asked for a host outside loopback since the last check. */
export function failOnOutsideRequests(when: string): void {
  const requests = takeOutsideRequests()
  if (requests.length === 0) return
  const list = requests.map((r) => `  ${r.method} ${r.url}`).join('\n')
  throw new Error(`the browser asked for hosts outside loopback ${when} (refused by the guard):\n${list}`)
}

/** True for a URL that needs the network and names a host outside loopback. */
export function leavesLoopback(url: string): boolean {
  const { protocol, hostname } = new URL(url)
  if (!['http:', 'https:', 'ws:', 'wss:', 'ftp:'].includes(protocol)) return false
  const host = hostname.toLowerCase()
  if (host === 'localhost' || host.endsWith('.localhost') || host === '[::1]') return false
  return !/^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host)
}

function watch(context: BrowserContext): void {
  const check = (method: string, url: string) => {
    if (leavesLoopback(url)) recorded.push({ method, url })
  }
  context.on('request', (request) => check(request.method(), request.url()))
  context.on('page', (page) => page.on('websocket', (socket) => check('WebSocket', socket.url())))
}

/** Records the requests outside loopback of every page of every context `browser` makes from now on. */
export function watchBrowser(browser: Browser): void {
  for (const context of browser.contexts()) watch(context)
  browser.on('context', watch)
}

export interface OutsideProxy {
  /** The loopback port it listens on. */
  port: number
  /** The Chromium switches that send all traffic for other hosts to the refusing proxy. */
  chromiumArgs: string[]
  close(): Promise<void>
}

/** Starts the refusing proxy on a loopback port the system chooses. */
export async function startOutsideProxy(): Promise<OutsideProxy> {
  const sockets = new Set<Socket>()
  const server: Server = createServer((_request, response) => {
    response.writeHead(403, { 'Content-Type': 'text/plain', Connection: 'close' })
    response.end('Refused: the end-to-end tests keep the browser on loopback.\n')
  })
  server.on('connect', (_request, socket: Socket) => {
    // A tunnel's socket is the handler's own, without the server's error handling: the browser may reset it before
    // the refusal has gone out, which must not end the test run as an uncaught error.
    socket.on('error', () => undefined)
    socket.end('HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n')
  })
  server.on('connection', (socket) => {
    sockets.add(socket)
    socket.on('close', () => sockets.delete(socket))
  })
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject)
    server.listen(0, '127.0.0.1', resolve)
  })
  const { port } = server.address() as AddressInfo
  return {
    port,
    chromiumArgs: [
      `--proxy-server=http://127.0.0.1:${port}`,
      '--proxy-bypass-list=<-loopback>;127.0.0.0/8;[::1];localhost',
    ],
    close: () =>
      new Promise<void>((resolve) => {
        for (const socket of sockets) socket.destroy()
        server.close(() => resolve())
      }),
  }
}
