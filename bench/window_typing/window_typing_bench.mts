// Typing at 40 characters a second into the sign-in field, the ticket composer and the ship search, in the program's
// window (WebKitGTK, real X key events by xdotool: window_typing_bench.cpp) against the same page in Chromium (serve
// mode, playwright's keyboard), in alternating rounds of the same run. Each burst types TEXT into the field, clicks
// the other field and types REST there (the ship search's other field is the "Vis alle skip" switch, which takes no
// text). Checked: every character arrived, in order, in the field it was typed into. Measured in the page (probe.js):
// key to paint, from each keydown to the next animation frame (median, p95), and how long the keys took to arrive
// against how long they took to send. The load (uptime) is printed with every round.
// Run by bench/window_typing/run [ROUNDS], inside the test network and on a private display.
import { spawn } from 'node:child_process'
import { randomBytes } from 'node:crypto'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import type { Page } from 'playwright-core'
import { startStandin } from '../../e2e/standin/server'
import { launchBrowser } from '../../e2e/support/browser'
import { buildDir, startProgram } from '../../e2e/support/program'
import { until } from '../support/signedInPage.mts'

const here = path.dirname(fileURLToPath(import.meta.url))
const PROBE = path.join(here, 'probe.js')
const rounds = Number(process.argv[2] ?? 3)
const secret = randomBytes(8).toString('hex')
const user = { email: 'bench@zelmo.no', password: `pw-${secret}` }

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
}

const FIELDS: Field[] = [
  {
    name: 'sign-in',
    route: '/login',
    signedIn: false,
    ready: '#login-email:not([disabled])',
    field: '#login-email',
    other: '#login-password',
    otherTakesText: true,
    text: typedText(80, 1),
    rest: typedText(20, 2),
  },
  {
    name: 'ticket composer',
    route: '/support/new',
    signedIn: true,
    ready: 'textarea[placeholder^="Beskriv problemet"]',
    field: 'input[placeholder^="Eksempel: Kontroller"]',
    other: 'textarea[placeholder^="Beskriv problemet"]',
    otherTakesText: true,
    text: typedText(80, 3),
    rest: typedText(20, 4),
  },
  {
    name: 'ship search',
    route: '/sok/',
    signedIn: true,
    ready: '.search-field input[type="search"]',
    field: '.search-field input[type="search"]',
    other: '.search-switch input',
    otherTakesText: false,
    text: typedText(80, 5),
    rest: typedText(20, 6),
  },
]

interface Burst {
  error?: string
  field: string | null
  other: string | null
  keys: number
  arrivalMs: number
  gap: [number, number]
  sentMs: number
  keyToPaint: number[]
}

/** What went wrong with the typed characters, or null when every one is where it belongs. */
function misplaced(field: Field, burst: Burst): string | null {
  if (burst.error) return burst.error
  const problems: string[] = []
  if (burst.field !== field.text) problems.push(`the field holds "${burst.field}"`)
  if (field.otherTakesText && burst.other !== field.rest) problems.push(`the other field holds "${burst.other}"`)
  return problems.length ? `${problems.join(', ')} (typed "${field.text}" then "${field.rest}")` : null
}

const load = () =>
  loadavg()
    .map((l) => l.toFixed(2))
    .join(' ')

/** Key by key at 40 a second: each key pressed on its 25 ms beat (playwright's own delay comes on top of the
 * round trip of every key, which makes it slower than that). */
async function typeAtPace(page: Page, text: string): Promise<void> {
  const start = performance.now()
  for (const [i, key] of [...text].entries()) {
    const wait = start + i * 25 - performance.now()
    if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait))
    await page.keyboard.press(key)
  }
}

async function typeInChromium(page: Page, field: Field): Promise<Burst> {
  await page.evaluate(`location.hash = ${JSON.stringify('#' + field.route)}`)
  await page.locator(field.ready).waitFor()
  await page.waitForTimeout(1500) // the page's first loads and animations
  await page.evaluate(readFileSync(PROBE, 'utf8'))
  await page.evaluate(`document.querySelector(${JSON.stringify(field.field)}).scrollIntoView({ block: 'center' })`)
  const middle = async (selector: string) => {
    const box = (await page.locator(selector).boundingBox())!
    return [box.x + box.width / 2, box.y + box.height / 2] as const
  }
  const target = await middle(field.field)
  const elsewhere = await middle(field.other)
  await page.mouse.click(...target)
  await page.waitForTimeout(300)
  const start = performance.now()
  await typeAtPace(page, field.text)
  await page.mouse.click(...elsewhere)
  await typeAtPace(page, field.rest)
  const sentMs = performance.now() - start
  await page.evaluate(until('performance.now() - window.__typing.lastEvent > 1000'))
  const burst = (await page.evaluate(
    `window.__typing.report(${JSON.stringify(field.field)}, ${JSON.stringify(field.other)})`,
  )) as Burst
  return { ...burst, sentMs }
}

async function chromiumRound(): Promise<Burst[]> {
  const program = await startProgram()
  const { browser, close } = await launchBrowser()
  try {
    const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } })
    page.setDefaultTimeout(60_000)
    await page.goto(program.startUrl)
    const bursts: Burst[] = []
    for (const field of FIELDS) {
      if (field.signedIn && page.url().includes('#/login')) {
        await page.locator('input[name="username"]').fill(user.email)
        await page.locator('input[name="password"]').fill(user.password)
        await page.locator('.login-view').getByRole('button', { name: 'Logg inn' }).click()
        await page.evaluate(until("!location.hash.startsWith('#/login')"))
      }
      bursts.push(await typeInChromium(page, field).catch((e: Error) => ({ error: e.message }) as Burst))
    }
    return bursts
  } finally {
    await close()
    await program.stop()
  }
}

async function windowRound(): Promise<Burst[]> {
  const folder = mkdtempSync(path.join(tmpdir(), 'window-typing-'))
  try {
    const plan = path.join(folder, 'plan.json')
    const result = path.join(folder, 'result.json')
    writeFileSync(plan, JSON.stringify({ probe: PROBE, email: user.email, password: user.password, fields: FIELDS }))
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

const standin = await startStandin({ authPort: 18502, apiPort: 18500, testSecret: secret, users: [user] })
const sides = { window: windowRound, chromium: chromiumRound }
const samples: Record<string, Record<string, number[]>> = { window: {}, chromium: {} }
let lost = 0
try {
  for (let round = 1; round <= rounds; round++) {
    for (const [side, run] of Object.entries(sides)) {
      const before = load()
      const bursts = await run()
      console.log(`round ${round}, ${side} (load ${before} -> ${load()})`)
      FIELDS.forEach((field, i) => {
        const burst = bursts[i]
        const problem = misplaced(field, burst)
        if (problem) lost++
        ;(samples[side][field.name] ??= []).push(...(burst.keyToPaint ?? []))
        console.log(
          `  ${field.name.padEnd(16)} ${problem ? 'WRONG: ' + problem : 'all characters in place'}` +
            (burst.error
              ? ''
              : `; ${burst.keys} keys sent in ${burst.sentMs.toFixed(0)} ms (${((1000 * burst.keys) / burst.sentMs).toFixed(0)} a second),` +
                ` arrived over ${burst.arrivalMs.toFixed(0)} ms (longest gap ${burst.gap[0].toFixed(0)} ms, after key ${burst.gap[1]});` +
                ` key to paint median ${percentile(burst.keyToPaint, 50).toFixed(1)} ms, p95 ${percentile(burst.keyToPaint, 95).toFixed(1)} ms`),
        )
      })
    }
  }
} finally {
  await standin.close()
}

console.log(`\nkey to paint over all rounds (window / chromium), load now ${load()}:`)
for (const field of FIELDS) {
  const [w, c] = [samples.window[field.name] ?? [], samples.chromium[field.name] ?? []]
  const line = [50, 95].map((p) => {
    const [pw, pc] = [percentile(w, p), percentile(c, p)]
    return `${p === 50 ? 'median' : 'p95'} ${pw.toFixed(1)} / ${pc.toFixed(1)} ms (${(pw / pc).toFixed(2)}x)`
  })
  console.log(`  ${field.name.padEnd(16)} ${line.join(', ')}`)
}
console.log(lost ? `${lost} bursts with characters lost or misplaced` : 'no character lost or misplaced')
process.exitCode = lost ? 1 : 0
