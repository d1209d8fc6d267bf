// The full ship sync end to end: Chromium, the program in serve mode and the stand-in, 10,000 ships and 10,000
// positions. Per round it reports, from inside the page:
//   download   from the press of "Synkroniser data" to the first save record (both downloads done)
//   save       from there to the end text (both tables and their sync times written, one transaction)
//   commits    fsync calls on the database's "-wal" file during the round, counted by strace on the program
// and, in the same run, the plain form as a baseline: the same rows written with one awaited upsert per row and no
// transaction, sent over the page's own connection to the program.
// Run with bench/ship-cache/run sync [rounds].
import { randomBytes } from 'node:crypto'
import { spawn } from 'node:child_process'
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { startStandin } from '../../e2e/standin/server'
import { launchBrowser } from '../../e2e/support/browser'
import { startProgram } from '../../e2e/support/program'

const rounds = Number(process.argv[2] ?? 3)
// ZELMO_BENCH_PLAIN=0 leaves the (slow) baseline out; ZELMO_BENCH_STRACE=0 times without the tracer attached.
const withPlain = process.env.ZELMO_BENCH_PLAIN !== '0'
const withStrace = process.env.ZELMO_BENCH_STRACE !== '0'
const SHIPS = 10_000
const API = 'http://127.0.0.1:18500'
const secret = randomBytes(8).toString('hex')
const user = {
  email: 'bench@zelmo.no',
  password: `pw-${secret}`,
  name: 'Bench',
}

async function control(pathName: string, body: unknown): Promise<void> {
  const reply = await fetch(`${API}/__test${pathName}`, {
    method: 'POST',
    headers: { 'x-standin-secret': secret, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  })
  if (!reply.ok) throw new Error(`${pathName}: ${reply.status} ${await reply.text()}`)
}

/** Counts fsync and fdatasync calls on "-wal" files of the process while it runs. */
function countWalSyncs(pid: number, log: string) {
  if (!withStrace) return { ready: Promise.resolve(), stop: async () => NaN }
  const strace = spawn(
    'strace',
    ['-f', '-y', '--seccomp-bpf', '-e', 'trace=fsync,fdatasync', '-o', log, '-p', String(pid)],
    {
      stdio: 'ignore',
    },
  )
  const ready = new Promise((resolve) => setTimeout(resolve, 1000))
  return {
    ready,
    async stop(): Promise<number> {
      strace.kill('SIGINT')
      await new Promise((resolve) => strace.once('exit', resolve))
      return readFileSync(log, 'utf8')
        .split('\n')
        .filter((line) => /-wal>/.test(line)).length
    },
  }
}

/** Runs in the page: the sync from the button, timed by its progress records and end text. */
const timeSync = `new Promise((resolve, reject) => {
  const started = performance.now()
  let savingAt = 0
  const observer = new MutationObserver(() => {
    const stage = document.querySelector('.sync-stage')?.textContent ?? ''
    if (!savingAt && stage.startsWith('Klargjør lagring')) savingAt = performance.now()
    const done = document.querySelector('.sync-success, .sync-error')
    if (done) {
      observer.disconnect()
      const end = performance.now()
      if (done.classList.contains('sync-error')) reject(new Error(done.textContent))
      else resolve({ downloadMs: savingAt - started, saveMs: end - savingAt, text: done.textContent })
    }
  })
  observer.observe(document.body, { childList: true, subtree: true, characterData: true })
  document.querySelector('.sync-button').click()
})`

/** Runs in the page: the rows written the plain way, one awaited upsert per row, over a seam socket of its own. */
const plainSave = `async ({ ships, positions }) => {
  const ws = new WebSocket(new URL('/__zelmo/seam', location.href).href.replace(/^http/, 'ws'))
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = reject })
  ws.send(JSON.stringify({ key: sessionStorage.getItem('zelmo-launch-key') }))
  const waiting = new Map()
  let next = 1
  ws.onmessage = (e) => {
    const m = JSON.parse(e.data)
    const w = waiting.get(m.id)
    if (!w) return
    waiting.delete(m.id)
    m.ok ? w.resolve(m.value) : w.reject(new Error(String(m.error)))
  }
  const call = (cmd, args) => new Promise((resolve, reject) => {
    const id = next++
    waiting.set(id, { resolve, reject })
    ws.send(JSON.stringify({ id, cmd, args }))
  })
  const db = await call('plugin:sql|load', { db: 'sqlite:zelmo-intern.db' })
  const run = (query, values = []) => call('plugin:sql|execute', { db, query, values })
  const started = performance.now()
  for (const [table, key, rows] of [['ship_general_cache', 'ship_general', ships], ['ship_position_cache', 'ship_positions', positions]]) {
    const savedAt = Date.now()
    await run('DELETE FROM ' + table)
    for (const row of rows) {
      await run('INSERT INTO ' + table + ' (ship_id, data, synced_at) VALUES ($1, $2, $3) ON CONFLICT(ship_id) DO UPDATE SET data = excluded.data, synced_at = excluded.synced_at', [row.ship_id, JSON.stringify(row), savedAt])
    }
    await run("INSERT INTO sync_metadata (sync_key, synced_at) VALUES ('" + key + "', $1) ON CONFLICT(sync_key) DO UPDATE SET synced_at = excluded.synced_at", [savedAt])
  }
  const saveMs = performance.now() - started
  ws.close()
  return saveMs
}`

// ZELMO_BENCH_BASE names a second build of the program (e.g. the main branch's): its syncs alternate with this
// build's in the same run (each program with a data folder of its own), so a loaded machine slows both alike.
async function openProgram(
  browser: Awaited<ReturnType<typeof launchBrowser>>['browser'],
  dataHome: string,
  programPath?: string,
) {
  const program = await startProgram([], { XDG_DATA_HOME: dataHome }, programPath)
  const context = await browser.newContext({
    viewport: { width: 1400, height: 900 },
  })
  const page = await context.newPage()
  page.setDefaultTimeout(600_000)
  page.on('console', (m) => m.type() === 'error' && console.error('page:', m.text()))
  await page.goto(program.startUrl)
  await page.locator('input[name="username"]').fill(user.email)
  await page.locator('input[name="password"]').fill(user.password)
  await page.locator('.login-view').getByRole('button', { name: 'Logg inn' }).click()
  await page.waitForFunction("!location.hash.startsWith('#/login')")
  await page.locator('.sync-button').waitFor()
  return {
    page,
    pid: program.process.pid!,
    close: async () => {
      await context.close()
      await program.stop()
    },
  }
}

async function main() {
  const dataHome = mkdtempSync(path.join(tmpdir(), 'zelmo-bench-ships-'))
  const standin = await startStandin({
    authPort: 18502,
    apiPort: 18500,
    testSecret: secret,
    users: [user],
  })
  const { browser, close } = await launchBrowser()
  const opened: Array<Awaited<ReturnType<typeof openProgram>>> = []
  try {
    await control('/ships', {
      email: user.email,
      ships: SHIPS,
      positions: SHIPS,
    })
    mkdirSync(path.join(dataHome, 'this'))
    const current = await openProgram(browser, path.join(dataHome, 'this'))
    opened.push(current)
    const { page, pid } = current
    const basePath = process.env.ZELMO_BENCH_BASE
    let base: typeof current | null = null
    if (basePath) {
      mkdirSync(path.join(dataHome, 'base'))
      base = await openProgram(browser, path.join(dataHome, 'base'), basePath)
      opened.push(base)
    }

    // The same rows the page downloads, for the baseline.
    const minted = await fetch(`${API}/__test/token`, {
      method: 'POST',
      headers: {
        'x-standin-secret': secret,
        'Content-Type': 'application/json',
      },
      body: JSON.stringify({ email: user.email }),
    })
    const bearer = ((await minted.json()) as { data: { token: string } }).data.token
    const rows = async (endpoint: string) =>
      (
        (await (
          await fetch(`${API}/api/v3${endpoint}`, {
            headers: { Authorization: `Bearer ${bearer}` },
          })
        ).json()) as {
          data: unknown[]
        }
      ).data
    const ships = await rows('/sync/general')
    const positions = await rows('/sync/positions')

    console.log(`${SHIPS.toLocaleString('en')} ships and ${SHIPS.toLocaleString('en')} positions, ${rounds} rounds`)
    const totals = new Map<string, number[]>([
      ['this build', []],
      ['base build', []],
    ])
    const measure = async (name: string, session: typeof current, round: number) => {
      const watch = countWalSyncs(session.pid, path.join(dataHome, `strace-${name.replace(' ', '-')}-${round}.log`))
      await watch.ready
      const figures = (await session.page.evaluate(timeSync)) as {
        downloadMs: number
        saveMs: number
        text: string
      }
      const commits = await watch.stop()
      totals.get(name)!.push(figures.downloadMs + figures.saveMs)
      console.log(
        `  ${name}, sync in one transaction: download ${figures.downloadMs.toFixed(0)} ms, save ${figures.saveMs.toFixed(0)} ms, ` +
          `total ${(figures.downloadMs + figures.saveMs).toFixed(0)} ms, wal fsyncs ${commits} (${figures.text})`,
      )
    }
    for (let round = 1; round <= rounds; round++) {
      const order: Array<[string, typeof current]> = [['this build', current]]
      if (base) order[round % 2 ? 'push' : 'unshift'](['base build', base])
      for (const [name, session] of order) await measure(name, session, round)
      if (!withPlain) continue
      const plainWatch = countWalSyncs(pid, path.join(dataHome, `strace-plain-${round}.log`))
      await plainWatch.ready
      const plainMs = (await page.evaluate(`(${plainSave})(${JSON.stringify({ ships, positions })})`)) as number
      const plainCommits = await plainWatch.stop()
      console.log(`  baseline, one awaited upsert per row: save ${plainMs.toFixed(0)} ms, wal fsyncs ${plainCommits}`)
    }
    const median = (list: number[]) => [...list].sort((x, y) => x - y)[Math.floor(list.length / 2)]
    if (base) {
      const [a, b] = [median(totals.get('this build')!), median(totals.get('base build')!)]
      console.log(`median total: this build ${a.toFixed(0)} ms, base build ${b.toFixed(0)} ms, ratio ${(a / b).toFixed(2)}`)
    }
  } finally {
    for (const session of opened) await session.close()
    await close()
    await standin.close()
    rmSync(dataHome, { recursive: true, force: true })
  }
}

await main()
