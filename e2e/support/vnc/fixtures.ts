// What the VNC bridge's end-to-end test runs besides Chromium: a real VNC server (Xvnc) on loopback with a
// painted desktop, the bridge driver that opens a bridge through the command body, and a loopback page server
// with noVNC's own module files.
import { spawn, type ChildProcess } from 'node:child_process'
import { createServer, type Server } from 'node:http'
import { mkdtemp, readFile, writeFile } from 'node:fs/promises'
import net from 'node:net'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { projectRoot } from '../program'
import { scaled } from '../testTime'

const here = path.dirname(fileURLToPath(import.meta.url))
export const driverPath = process.env.ZELMO_VNC_DRIVER ?? path.join(projectRoot, 'host', 'build', 'vnc_bridge_driver')
const novncRoot = path.join(projectRoot, 'web', 'node_modules', '@novnc', 'novnc')

export const desktopColour = [0x1d, 0x6b, 0x46]

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = net.createServer()
    server.listen(0, '127.0.0.1', () => {
      const port = (server.address() as net.AddressInfo).port
      server.close(() => resolve(port))
    })
    server.on('error', reject)
  })
}

function run(command: string, args: string[]): Promise<number> {
  return new Promise((resolve) => spawn(command, args, { stdio: 'ignore' }).on('exit', (code) => resolve(code ?? -1)))
}

function stopChild(child: ChildProcess): Promise<void> {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve()
    child.once('exit', () => resolve())
    child.kill('SIGTERM')
  })
}

export interface VncServer {
  port: number
  display: string
  stop: () => Promise<void>
}

/** Where a VNC server listens and how it admits viewers. */
export interface VncServerOptions {
  /** A network namespace to run in (the test network's hosts), else this one. */
  namespace?: string
  /** The address to listen on; without it 127.0.0.1 only. */
  address?: string
  port?: number
  /** A VNC password (VncAuth); without it no password. */
  password?: string
  geometry?: string
}

/** A VNC password file as Xvnc reads it, made by TigerVNC's own tool. */
async function vncPasswordFile(password: string): Promise<string> {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'zelmo-vnc-'))
  const file = path.join(dir, 'passwd')
  const bytes = await new Promise<Buffer>((resolve, reject) => {
    const child = spawn('vncpasswd', ['-f'], { stdio: ['pipe', 'pipe', 'inherit'] })
    const chunks: Buffer[] = []
    child.stdout!.on('data', (d: Buffer) => chunks.push(d))
    child.on('error', reject)
    child.on('exit', (code) => (code === 0 ? resolve(Buffer.concat(chunks)) : reject(new Error(`vncpasswd: ${code}`))))
    child.stdin!.end(`${password}\n${password}\n`)
  })
  await writeFile(file, bytes, { mode: 0o600 })
  return file
}

// Xvnc on a free display with a painted desktop and a clock; by default on 127.0.0.1 only, without a password
// (the display is private to the test).
export async function startVncServer(options: VncServerOptions = {}): Promise<VncServer> {
  const port = options.port ?? (await freePort())
  const security = options.password
    ? ['-SecurityTypes', 'VncAuth', '-rfbauth', await vncPasswordFile(options.password)]
    : ['-SecurityTypes', 'None']
  const listen = options.address ? ['-interface', options.address] : ['-localhost']
  const args = [
    '-displayfd',
    '3',
    '-rfbport',
    String(port),
    ...listen,
    ...security,
    '-geometry',
    options.geometry ?? '640x480',
    '-depth',
    '24',
    '-nolisten',
    'tcp',
  ]
  const inNamespace = (command: string, rest: string[]): [string, string[]] =>
    options.namespace ? ['ip', ['netns', 'exec', options.namespace, command, ...rest]] : [command, rest]
  const child = spawn(...inNamespace('Xvnc', args), { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] })
  let log = ''
  child.stderr!.on('data', (d) => (log += d.toString()))
  const display = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('Xvnc did not start:\n' + log)), scaled(15_000))
    child.stdio[3]!.on('data', (d: Buffer) => {
      clearTimeout(timer)
      resolve(':' + d.toString().trim())
    })
    child.on('exit', (code) => reject(new Error(`Xvnc ended with ${code}:\n${log}`)))
  })
  const colour = '#' + desktopColour.map((c) => c.toString(16).padStart(2, '0')).join('')
  await run(...inNamespace('xsetroot', ['-display', display, '-solid', colour]))
  const clock = spawn(...inNamespace('xclock', ['-display', display, '-geometry', '220x220+380+40', '-update', '1']), {
    stdio: 'ignore',
  })
  return {
    port,
    display,
    stop: async () => {
      await stopChild(clock)
      await stopChild(child)
    },
  }
}

export interface BridgeDriver {
  url: string
  id: string
  output: () => string
  stop: () => Promise<void>
}

// Opens one bridge to 127.0.0.1:port and keeps it until stopped.
export async function openBridge(port: number): Promise<BridgeDriver> {
  const child = spawn(driverPath, ['127.0.0.1', String(port)], { stdio: ['pipe', 'pipe', 'pipe'] })
  let output = ''
  child.stdout!.on('data', (d) => (output += d.toString()))
  child.stderr!.on('data', (d) => (output += d.toString()))
  const answer = await new Promise<{ id: string; url: string }>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the driver printed no answer:\n' + output)), scaled(15_000))
    child.stdout!.on('data', () => {
      const line = output.split('\n')[0]
      if (!output.includes('\n')) return
      clearTimeout(timer)
      const reply = JSON.parse(line)
      if (reply.error) reject(new Error(reply.error))
      else resolve(reply)
    })
  })
  return { ...answer, output: () => output, stop: () => stopChild(child) }
}

export interface PageServer {
  origin: string
  stop: () => Promise<void>
}

// Serves the test viewer and noVNC's files on 127.0.0.1.
export async function servePage(): Promise<PageServer> {
  const server: Server = createServer(async (request, response) => {
    const pathname = new URL(request.url ?? '/', 'http://127.0.0.1').pathname
    let file: string | undefined
    if (pathname === '/' || pathname === '/index.html') file = path.join(here, 'viewer.html')
    else if (pathname === '/viewer.js') file = path.join(here, 'viewer.js')
    else if (pathname.startsWith('/novnc/')) {
      const resolved = path.resolve(novncRoot, '.' + pathname.slice('/novnc'.length))
      if (resolved.startsWith(novncRoot + path.sep)) file = resolved
    }
    try {
      if (!file) throw new Error('not found')
      const body = await readFile(file)
      const type = file.endsWith('.html') ? 'text/html' : 'text/javascript'
      response.writeHead(200, { 'Content-Type': type + '; charset=utf-8' }).end(body)
    } catch {
      response.writeHead(404).end()
    }
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const port = (server.address() as net.AddressInfo).port
  return {
    origin: `http://127.0.0.1:${port}`,
    stop: () => new Promise<void>((resolve) => server.close(() => resolve())),
  }
}
