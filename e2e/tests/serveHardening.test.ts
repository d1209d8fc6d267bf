// Serve mode checked from outside on the built program (issue 38, and issue 42's large call): readers of the 3D model
// that never read or read too slowly, two tabs writing one database, the reply cap as written, calls the reader cannot
// take as they are, a page that stops reading its replies (issue 50), and the end on SIGTERM during a long SQL step.
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs'
import { connect, type Socket } from 'node:net'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { launchBrowser } from '../support/browser'
import { projectRoot, startProgram, type RunningProgram } from '../support/program'
import { openRawSeam } from '../support/rawSeam'
import { openSeamSession, type SeamSession } from '../support/seam'
import { scaled } from '../support/testTime'

const MB = 1024 * 1024
const REPLY_CAP = 32 * MB
const dataHome = mkdtempSync(path.join(tmpdir(), 'zelmo-e2e-serve-'))
let browser: Browser
let closeBrowser: (() => Promise<void>) | undefined
let program: RunningProgram
let context: BrowserContext

beforeAll(async () => {
  program = await startProgram([], { XDG_DATA_HOME: dataHome })
  ;({ browser, close: closeBrowser } = await launchBrowser())
  context = await browser.newContext()
})
afterAll(async () => {
  await closeBrowser?.()
  await program?.stop()
  rmSync(dataHome, { recursive: true, force: true })
})

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

/** The program's resident memory in MB, as the system counts it. */
function residentMb(pid: number): number {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m)
  if (!line) throw new Error('no VmRSS')
  return Number(line[1]) / 1024
}

/** A tab of our page with a seam socket of its own. */
async function tab(): Promise<{ page: Page; seam: SeamSession }> {
  const page = await context.newPage()
  await page.goto(program.startUrl)
  return { page, seam: await openSeamSession(page) }
}

describe('the 3D model and readers that never read', () => {
  const readers = 300
  const modelPath = () => {
    const name = readdirSync(path.join(projectRoot, 'web', 'dist', 'assets')).find((n) => n.endsWith('.obj'))
    if (!name) throw new Error('no model in web/dist/assets')
    return `/assets/${name}`
  }

  /** Opens a connection that asks for the model and then reads nothing. */
  const stalledReader = (port: number, target: string) =>
    new Promise<Socket>((resolve, reject) => {
      const socket = connect(port, '127.0.0.1', () => {
        socket.pause()
        socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`)
        resolve(socket)
      })
      socket.on('error', reject)
    })

  async function timedEntryPage(): Promise<number> {
    const start = performance.now()
    const reply = await fetch(`${program.origin}/`)
    await reply.text()
    expect(reply.status).toBe(200)
    return performance.now() - start
  }

  test(
    `${readers} of them leave the entry page answering and the memory bounded, and give it back`,
    async () => {
      const port = Number(new URL(program.origin).port)
      const pid = program.process.pid!
      const sockets = await Promise.all(Array.from({ length: readers }, () => stalledReader(port, modelPath())))
      let peak = residentMb(pid)
      const waits: number[] = []
      for (let i = 0; i < 10; ++i) {
        waits.push(await timedEntryPage())
        peak = Math.max(peak, residentMb(pid))
        await sleep(300)
      }
      console.log(
        `entry page under ${readers} stalled readers: slowest ${Math.max(...waits).toFixed(0)} ms, ` +
          `program at most ${peak.toFixed(0)} MB`,
      )
      expect(Math.max(...waits)).toBeLessThan(scaled(2000))
      expect(peak).toBeLessThan(600)

      for (const socket of sockets) socket.destroy()
      await sleep(10_000)
      const after = residentMb(pid)
      console.log(`10 s after they closed: ${after.toFixed(0)} MB`)
      expect(after).toBeLessThan(300)
      expect(await timedEntryPage()).toBeLessThan(scaled(2000))
    },
    scaled(90_000),
  )

  test(
    '70 readers that each take 4 KB every 125 ms leave a fresh reader its turn',
    async () => {
      const port = Number(new URL(program.origin).port)
      const target = modelPath()
      const size = statSync(path.join(projectRoot, 'web', 'dist', target)).size
      const slowReader = () =>
        new Promise<Socket>((resolve, reject) => {
          const socket = connect(port, '127.0.0.1', () => {
            socket.pause()
            socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`)
            const timer = setInterval(() => socket.read(4096), 125)
            socket.on('close', () => clearInterval(timer))
            socket.off('error', reject)
            socket.on('error', () => undefined) // cut off as too slow
            resolve(socket)
          })
          socket.on('error', reject)
        })
      const slow = await Promise.all(Array.from({ length: 70 }, slowReader))
      await sleep(1000)
      try {
        const start = performance.now()
        const reply = await fetch(`${program.origin}${target}`, { signal: AbortSignal.timeout(scaled(80_000)) })
        const body = await reply.arrayBuffer()
        const took = performance.now() - start
        console.log(
          `a fresh reader behind 70 slow ones had the model (${body.byteLength} bytes) in ${took.toFixed(0)} ms`,
        )
        expect(reply.status).toBe(200)
        expect(body.byteLength).toBe(size)
      } finally {
        for (const socket of slow) socket.destroy()
      }
    },
    scaled(120_000),
  )
})

describe('the seam', () => {
  test('two tabs on one database never get an ok for a row that is not stored', async () => {
    const db = 'sqlite:to-faner.db'
    const [a, b] = [await tab(), await tab()]
    for (const { seam } of [a, b]) expect((await seam.call('plugin:sql|load', { db })).ok).toBe(true)
    const run = (seam: SeamSession, query: string, values: unknown[] = []) =>
      seam.call('plugin:sql|execute', { db, query, values })
    await run(a.seam, 'CREATE TABLE IF NOT EXISTS rad (id INTEGER PRIMARY KEY)')
    const acknowledged: number[] = []
    for (let round = 1; round <= 5; ++round) {
      // Tab a writes in a transaction; tab b opens the way the page opens its database, in the middle of it.
      await run(a.seam, 'BEGIN IMMEDIATE')
      const inserted = await run(a.seam, 'INSERT INTO rad (id) VALUES ($1)', [round])
      const opening = Promise.all([
        run(b.seam, 'ROLLBACK'),
        run(b.seam, 'PRAGMA journal_mode = WAL'),
        run(b.seam, 'PRAGMA busy_timeout = 15000'),
        run(b.seam, 'BEGIN IMMEDIATE'),
      ])
      const committed = await run(a.seam, 'COMMIT')
      await opening
      await run(b.seam, 'COMMIT')
      if (inserted.ok && committed.ok) acknowledged.push(round)
    }
    const stored = await b.seam.call('plugin:sql|select', { db, query: 'SELECT id FROM rad ORDER BY id' })
    expect(stored.ok).toBe(true)
    expect(stored.ok && (stored.value as { id: number }[]).map((row) => row.id)).toEqual(acknowledged)
    expect(acknowledged).toEqual([1, 2, 3, 4, 5])
    await Promise.all([a.page.close(), b.page.close()])
  })

  test('no ok reply is over the cap, counted as written', async () => {
    const { page, seam } = await tab()
    expect((await seam.call('plugin:sql|load', { db: 'sqlite:tak.db' })).ok).toBe(true)
    // Bytes that are not UTF-8 go out as U+FFFD, three bytes each.
    const select = (id: number, count: number) =>
      seam.sendRaw(
        JSON.stringify({
          id,
          cmd: 'plugin:sql|select',
          args: {
            db: 'sqlite:tak.db',
            query: `SELECT replace(printf('%.*c', ${count}, 'a'), 'a', CAST(x'FF' AS TEXT)) AS t`,
          },
        }),
        id,
      )
    const over = await select(1001, 12_000_000)
    expect(over.ok).toBe(false)
    expect(over.error).toBe('Svaret fra spørringen er for stort (over 32 MB). Hent færre rader eller kolonner.')
    const under = await select(1002, Math.floor(REPLY_CAP / 3) - 40)
    expect(under.ok).toBe(true)
    expect(under.bytes).toBeGreaterThan(REPLY_CAP - 200)
    expect(under.bytes).toBeLessThanOrEqual(REPLY_CAP)
    await page.close()
  })

  test(
    'a page that asks for 40 replies of 25 MB and reads none is cut off, the memory bounded',
    async () => {
      const pid = program.process.pid!
      const port = Number(new URL(program.origin).port)
      const db = 'sqlite:ulest.db'
      const before = residentMb(pid)
      const seam = await openRawSeam(port, program.key)
      seam.send(JSON.stringify({ id: 1, cmd: 'plugin:sql|load', args: { db } }))
      await seam.readUntilThenStop('"id":1,')
      const query = "SELECT printf('%.*c', 25000000, 'x') AS t"
      for (let id = 2; id <= 41; ++id) seam.send(JSON.stringify({ id, cmd: 'plugin:sql|select', args: { db, query } }))
      let peak = before
      const until = performance.now() + 90_000
      while (!seam.closed() && performance.now() < until) {
        seam.ping()
        peak = Math.max(peak, residentMb(pid))
        await sleep(100)
      }
      console.log(`a page that reads nothing: program ${before.toFixed(0)} MB before, at most ${peak.toFixed(0)} MB`)
      expect(seam.closed()).toBe(true)
      expect(peak - before).toBeLessThan(400)
      const { page, seam: other } = await tab()
      expect(await other.call('plugin:app|version')).toEqual({ ok: true, value: '1.8.0' })
      await page.close()
    },
    scaled(120_000),
  )

  test('a call with half a surrogate pair, and one too large to read, get their answers', async () => {
    const { page, seam } = await tab()
    expect((await seam.call('plugin:sql|load', { db: 'sqlite:tegn.db' })).ok).toBe(true)
    // JSON.stringify writes a lone half as the escape "\ud83d".
    const lone = await seam.call('plugin:sql|select', {
      db: 'sqlite:tegn.db',
      query: 'SELECT $1 AS v',
      values: ['x\ud83d'],
    })
    expect(lone).toEqual({ ok: true, value: [{ v: 'x\ufffd' }] })

    const large = JSON.stringify({
      id: 2001,
      cmd: 'plugin:fs|write_file',
      args: { path: '/tmp/x', base64: 'A'.repeat(5 * MB) },
    })
    expect(await seam.sendRaw(large, 2001)).toMatchObject({
      ok: false,
      error: 'Meldingen er for stor (mer enn 4 MB).',
    })
    expect(await seam.call('plugin:app|version')).toEqual({ ok: true, value: '1.8.0' })
    await page.close()
  })
})

test('SIGTERM during a long SQL step ends the program at once', async () => {
  const own = await startProgram([], { XDG_DATA_HOME: dataHome })
  const page = await context.newPage()
  try {
    await page.goto(own.startUrl)
    const seam = await openSeamSession(page)
    expect((await seam.call('plugin:sql|load', { db: 'sqlite:lang.db' })).ok).toBe(true)
    // A statement that runs until it is stopped. The reply never comes: the program ends first.
    const query = 'WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS n FROM c'
    const step = seam.call('plugin:sql|select', { db: 'sqlite:lang.db', query }).catch(() => undefined)
    await sleep(300)
    const start = performance.now()
    await own.stop()
    const took = performance.now() - start
    console.log(`ended ${took.toFixed(0)} ms after SIGTERM`)
    expect(took).toBeLessThan(scaled(1000))
    await page.close()
    await step
  } finally {
    await page.close()
    await own.stop()
  }
})
