// Typing at 40 characters a second into the sign-in form, the ticket composer, the ship search, a ticket's update
// and the assistant's question: in the program's window (WebKitGTK: window_typing_bench.cpp) and in Chromium in a
// window of its own on the same display (serve mode), in alternating rounds of the same run. Both sides get the same
// X events from the same xdotool command: a click into the field, TEXT, a click into the other field, REST (the ship
// search has one text field; its other field is the "Vis alle skip" switch, where REST goes nowhere; the last two
// click their page's heading). Measured: the characters in place (every one in the
// field it was typed into, in order), keys arrived per second against keys sent per second, the time from each
// character's sending to its painting (probe.js), how long after the burst's end the last character was painted,
// and the CPU time of each side's whole process tree per character typed. The load (uptime) is printed with every
// round. With --busy, 8 busy loops (one per core, normal priority) run beside the whole benchmark.
// Run by bench/window_typing/run [ROUNDS] [--busy] [--only=FIELD], inside the test network and on a private display.
import { spawn, type ChildProcess } from 'node:child_process'
import { randomBytes } from 'node:crypto'
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import type { Page } from 'playwright-core'
import { startStandin } from '../../e2e/standin/server'
import { launchWindowedChromium } from '../../e2e/support/browser'
import { buildDir, startProgram } from '../../e2e/support/program'
import { until } from '../support/signedInPage.mts'

const here = path.dirname(fileURLToPath(import.meta.url))
const PROBE = path.join(here, 'probe.js')
const args = process.argv.slice(2)
const busy = args.includes('--busy')
const rounds = Number(args.find((a) => /^\d+$/.test(a)) ?? 3)
const secret = randomBytes(8).toString('hex')
const user = { email: 'bench@zelmo.no', password: `pw-${secret}` }
const CHARACTERS = 200
/** xdotool's --delay for 40 characters a second: it spends about half its delay on a character (25 gives 74 a
 * second, 50 gives 38; the rate each burst reached is reported as "sent"). */
const KEY_DELAY_MS = 48
/** A burst is taken as over once nothing came for this long, also when characters are missing: long enough that
 * keys still on their way to a busy page do not turn up in the next page's field. */
const QUIET_MS = 20_000
const BUSY_LOOPS = 8

/** Letters and digits only: the same keys on every keyboard layout and nothing a switch or a form acts on. */
function typedText(length: number, seed: number): string {
  const alphabet = 'abcdefghijklmnopqrstuvwxyz0123456789'
  let state = seed
  return Array.from({ length }, () => {
    state = (state * 1103515245 + 12345) % 2 ** 31
    return alphabet[state % alphabet.length]
  }).join('')
}

interface Field {
  name: string
  route: string
  signedIn: boolean
  ready: string
  field: string
  other: string
  /** Whether the other field takes text (REST must land there) or not (REST goes nowhere). */
  otherTakesText: boolean
  text: string
  rest: string
  /** The burst's command around the other field's screen point "X Y". */
  burstBefore: string
  burstAfter: string
}

function field(f: Omit<Field, 'burstBefore' | 'burstAfter'>): Field {
  const type = (text: string) => `xdotool type --delay ${KEY_DELAY_MS} '${text}'`
  return {
    ...f,
    burstBefore: `${type(f.text)} && xdotool mousemove `,
    burstAfter: ` click 1 && ${type(f.rest)}`,
  }
}

const ALL_FIELDS: Field[] = [
  field({
    name: 'sign-in',
    route: '/login',
    signedIn: false,
    ready: '#login-email:not([disabled])',
    field: '#login-email',
    other: '#login-password',
    otherTakesText: true,
    text: typedText(CHARACTERS, 1),
    rest: typedText(CHARACTERS, 2),
  }),
  field({
    name: 'ticket composer',
    route: '/support/new',
    signedIn: true,
    ready: 'textarea[placeholder^="Beskriv problemet"]',
    field: 'input[placeholder^="Eksempel: Kontroller"]',
    other: 'textarea[placeholder^="Beskriv problemet"]',
    otherTakesText: true,
    text: typedText(CHARACTERS, 3),
    rest: typedText(CHARACTERS, 4),
  }),
  field({
    name: 'ship search',
    route: '/sok/',
    signedIn: true,
    ready: '.search-field input[type="search"]',
    field: '.search-field input[type="search"]',
    other: '.search-switch input',
    otherTakesText: false,
    text: typedText(CHARACTERS, 5),
    rest: typedText(CHARACTERS, 6),
  }),
  field({
    name: 'ticket update',
    route: '/support/1',
    signedIn: true,
    ready: 'textarea.mention-area',
    field: 'textarea.mention-area',
    other: 'h1',
    otherTakesText: false,
    text: typedText(CHARACTERS, 7),
    rest: typedText(CHARACTERS, 8),
  }),
  field({
    name: 'assistant',
    route: '/tools/zelmo-ai',
    signedIn: true,
    ready: '.ai-composer-input',
    field: '.ai-composer-input',
    other: 'h1',
    otherTakesText: false,
    text: typedText(CHARACTERS, 7),
    rest: typedText(CHARACTERS, 8),
  }),
]

/** --only=NAME[,NAME…] keeps the fields whose name, with dashes for blanks, starts with one of the NAMEs. */
const only = args
  .find((a) => a.startsWith('--only='))
  ?.slice('--only='.length)
  .split(',')
const FIELDS = only
  ? ALL_FIELDS.filter((f) => only.some((name) => f.name.replace(/ /g, '-').startsWith(name)))
  : ALL_FIELDS

interface Burst {
  error?: string
  field: string | null
  other: string | null
  inPlace: number
  expected: number
  keys: number
  keysPerSecond: number
  sentPerSecond: number
  keyToPaint: number[]
  lastPaintAfterEnd: number | null
  cpuMs: number
}

const load = () =>
  loadavg()
    .map((l) => l.toFixed(2))
    .join(' ')

/** CPU time (user and system, ms) of each process in `roots` and every process below them. */
function treeCpuMs(roots: number[]): number {
  const children = new Map<number, number[]>()
  const ticks = new Map<number, number>()
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    let stat: string
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8')
    } catch {
      continue // ended meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
    const parent = Number(fields[1])
    children.set(parent, [...(children.get(parent) ?? []), Number(name)])
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]))
  }
  let total = 0
  const todo = [...roots]
  while (todo.length) {
    const pid = todo.pop()!
    total += ticks.get(pid) ?? 0
    todo.push(...(children.get(pid) ?? []))
  }
  return total * 10 // USER_HZ: 100 on Linux
}

function run(command: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn('sh', ['-c', command], { stdio: 'ignore' })
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${command} ended with ${code}`))))
  })
}

/** The pids of this process's children whose command is Chromium's. */
function chromiumPids(): number[] {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .filter((name) => {
      try {
        const stat = readFileSync(`/proc/${name}/stat`, 'utf8')
        const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1])
        return parent === process.pid && readFileSync(`/proc/${name}/comm`, 'utf8').startsWith('chrom')
      } catch {
        return false
      }
    })
    .map(Number)
}

async function typeInChromium(page: Page, f: Field, cpuRoots: number[]): Promise<Burst> {
  await page.evaluate(`location.hash = ${JSON.stringify('#' + f.route)}`)
  await page.locator(f.ready).waitFor()
  await page.waitForTimeout(1500) // the page's first loads and animations
  await page.evaluate(readFileSync(PROBE, 'utf8'))
  // Where the page is on the screen: the pointer's last move over it tells.
  await page.evaluate(
    `window.addEventListener('mousemove', (e) => (window.__offset = [e.screenX - e.clientX, e.screenY - e.clientY]))`,
  )
  await run('xdotool mousemove --sync 800 600 mousemove --sync 801 601')
  await page.evaluate(until('window.__offset !== undefined'))
  const offset = (await page.evaluate('window.__offset')) as [number, number]
  const onScreen = async (selector: string) => {
    const [x, y] = (await page.evaluate(
      `(() => { const e = document.querySelector(${JSON.stringify(selector)}); e.scrollIntoView({ block: 'center' });
        const r = e.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] })()`,
    )) as [number, number]
    return `${x + offset[0]} ${y + offset[1]}`
  }
  await run(`xdotool mousemove --sync ${await onScreen(f.field)} click 1`)
  await page.waitForTimeout(300)
  const elsewhere = await onScreen(f.other)
  const cpuBefore = treeCpuMs(cpuRoots)
  const start = performance.timeOrigin + performance.now()
  await run(f.burstBefore + elsewhere + f.burstAfter)
  const end = performance.timeOrigin + performance.now()
  await page.evaluate(until(`window.__typing.settled(${JSON.stringify(f)}, ${QUIET_MS})`))
  const cpuMs = treeCpuMs(cpuRoots) - cpuBefore
  const burst = (await page.evaluate(`window.__typing.report(${JSON.stringify(f)}, ${start}, ${end})`)) as Burst
  return { ...burst, cpuMs }
}

async function chromiumRound(): Promise<Burst[]> {
  const program = await startProgram()
  const profile = mkdtempSync(path.join(tmpdir(), 'window-typing-chromium-'))
  try {
    const { context, close } = await launchWindowedChromium(profile)
    try {
      const page = context.pages()[0] ?? (await context.newPage())
      page.setDefaultTimeout(60_000)
      await page.goto(program.startUrl)
      const cpuRoots = [...chromiumPids(), program.process.pid!]
      const bursts: Burst[] = []
      for (const f of FIELDS) {
        if (f.signedIn && page.url().includes('#/login')) {
          await page.locator('input[name="username"]').fill(user.email)
          await page.locator('input[name="password"]').fill(user.password)
          await page.locator('.login-view').getByRole('button', { name: 'Logg inn' }).click()
          await page.evaluate(until("!location.hash.startsWith('#/login')"))
        }
        bursts.push(await typeInChromium(page, f, cpuRoots).catch((e: Error) => ({ error: e.message }) as Burst))
      }
      return bursts
    } finally {
      await close()
    }
  } finally {
    await program.stop()
    rmSync(profile, { recursive: true, force: true })
  }
}

async function windowRound(): Promise<Burst[]> {
  const folder = mkdtempSync(path.join(tmpdir(), 'window-typing-'))
  try {
    const plan = path.join(folder, 'plan.json')
    const result = path.join(folder, 'result.json')
    writeFileSync(
      plan,
      JSON.stringify({
        probe: PROBE,
        email: user.email,
        password: user.password,
        quietMs: QUIET_MS,
        fields: FIELDS,
      }),
    )
    // A profile of its own each round: the window remembers a sign-in.
    const child = spawn(path.join(buildDir, 'window_typing_bench'), [plan, result], {
      stdio: ['ignore', 'ignore', 'inherit'],
      env: { ...process.env, XDG_DATA_HOME: path.join(folder, 'data') },
    })
    const code = await new Promise<number | null>((resolve) => child.on('exit', resolve))
    if (code !== 0) throw new Error(`window_typing_bench ended with ${code}`)
    return JSON.parse(readFileSync(result, 'utf8')) as Burst[]
  } finally {
    rmSync(folder, { recursive: true, force: true })
  }
}

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] : NaN
}

function describe(f: Field, b: Burst): string {
  if (b.error) return `ERROR: ${b.error}`
  const place =
    b.inPlace === b.expected
      ? 'all in place'
      : `ONLY ${b.inPlace} of ${b.expected} in place (field "${b.field}", other "${b.other}"; typed "${f.text}", "${f.rest}")`
  return (
    `${place}; ${b.keys} keys, sent ${b.sentPerSecond.toFixed(0)}/s, arrived ${b.keysPerSecond.toFixed(0)}/s; ` +
    `send to paint median ${percentile(b.keyToPaint, 50).toFixed(0)} ms, p95 ${percentile(b.keyToPaint, 95).toFixed(0)} ms; ` +
    `last painted ${b.lastPaintAfterEnd?.toFixed(0)} ms after the burst; CPU ${(b.cpuMs / (f.text.length + f.rest.length)).toFixed(2)} ms a character`
  )
}

const loops: ChildProcess[] = busy
  ? Array.from({ length: BUSY_LOOPS }, () => spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' }))
  : []
// A key the display sees held for long (xdotool starved between its press and its release) would repeat.
await run('xset r off')
const standin = await startStandin({
  authPort: 18502,
  apiPort: 18500,
  testSecret: secret,
  users: [user],
})
const sides = { window: windowRound, chromium: chromiumRound }
const all: Record<string, Record<string, Burst[]>> = {
  window: {},
  chromium: {},
}
let wrong = 0
try {
  console.log(busy ? `beside ${BUSY_LOOPS} busy loops` : 'no busy loops of its own')
  for (let round = 1; round <= rounds; round++) {
    for (const [side, runSide] of Object.entries(sides)) {
      const before = load()
      const bursts = await runSide().catch((e: Error) => FIELDS.map(() => ({ error: e.message }) as Burst))
      console.log(`round ${round}, ${side} (load ${before} -> ${load()})`)
      FIELDS.forEach((f, i) => {
        const b = bursts[i]
        if (side === 'window' && (b.error || b.inPlace !== b.expected)) wrong++
        ;(all[side][f.name] ??= []).push(b)
        console.log(`  ${f.name.padEnd(16)} ${describe(f, b)}`)
      })
    }
  }
} finally {
  await standin.close()
  for (const loop of loops) if (loop.pid) process.kill(loop.pid)
}

console.log(`\nover all rounds, window / chromium (load now ${load()}):`)
for (const f of FIELDS) {
  const sum = (side: string) => {
    const ok = (all[side][f.name] ?? []).filter((b) => !b.error)
    const perChar = ok.map((b) => b.cpuMs / (f.text.length + f.rest.length))
    return {
      inPlace: `${ok.filter((b) => b.inPlace === b.expected).length}/${(all[side][f.name] ?? []).length}`,
      arrived: percentile(
        ok.map((b) => b.keysPerSecond),
        50,
      ),
      paint: percentile(
        ok.flatMap((b) => b.keyToPaint),
        50,
      ),
      last: Math.max(...ok.map((b) => b.lastPaintAfterEnd ?? Infinity)),
      cpu: percentile(perChar, 50),
    }
  }
  const [w, c] = [sum('window'), sum('chromium')]
  console.log(
    `  ${f.name.padEnd(16)} all in place ${w.inPlace} / ${c.inPlace}; arrived ${w.arrived.toFixed(0)} / ${c.arrived.toFixed(0)} keys/s; ` +
      `send to paint median ${w.paint.toFixed(0)} / ${c.paint.toFixed(0)} ms; last painted at most ${w.last.toFixed(0)} / ${c.last.toFixed(0)} ms after the burst; ` +
      `CPU median ${w.cpu.toFixed(2)} / ${c.cpu.toFixed(2)} ms a character (${(w.cpu / c.cpu).toFixed(2)}x)`,
  )
}
console.log(
  wrong ? `${wrong} window bursts with characters lost or misplaced` : 'every character in place in the window',
)
process.exitCode = wrong ? 1 : 0
