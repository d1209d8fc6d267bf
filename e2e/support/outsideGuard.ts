// Keeps the browser on loopback. Every Chromium that launchBrowser starts sends whatever is not for a loopback host
// to a small proxy of this test process: it refuses the request (403, nothing is forwarded) and records it. The
// hooks of guardHooks.ts (a set-up file of every test file) fail the test, or the file, in which such a request
// was made. Only loopback hosts bypass the proxy (link-local addresses, which Chromium bypasses too by default,
// do not).
import { createServer, type Server } from 'node:http'
import type { AddressInfo, Socket } from 'node:net'

export interface OutsideRequest {
  method: string
  /** The address asked for: a full URL, or host:port for a tunnel (https, wss). */
  target: string
}

const recorded: OutsideRequest[] = []

/** The requests refused since the last call, oldest first; the record is emptied. */
export function takeOutsideRequests(): OutsideRequest[] {
  return recorded.splice(0)
}

/** Throws the guard's failure when a request left for a host outside loopback since the last check. */
export function failOnOutsideRequests(when: string): void {
  const requests = takeOutsideRequests()
  if (requests.length === 0) return
  const list = requests.map((r) => `  ${r.method} ${r.target}`).join('\n')
  throw new Error(`the browser asked for hosts outside loopback ${when} (refused by the guard):\n${list}`)
}

export interface OutsideGuard {
  /** The Chromium switches that send all traffic for other hosts through the guard. */
  chromiumArgs: string[]
  close(): Promise<void>
}

/** Starts a guard proxy on a loopback port the system chooses. */
export async function startOutsideGuard(): Promise<OutsideGuard> {
  const sockets = new Set<Socket>()
  const refuse = (method: string, target: string) => recorded.push({ method, target })
  const server: Server = createServer((request, response) => {
    refuse(request.method ?? '?', request.url ?? '?')
    response.writeHead(403, { 'Content-Type': 'text/plain', Connection: 'close' })
    response.end('Refused: the end-to-end tests keep the browser on loopback.\n')
  })
  server.on('connect', (request, socket: Socket) => {
    refuse('CONNECT', request.url ?? '?')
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
