// The lexicon reader's benchmark: opens "Gremunds leksikon" and pages through all 87 slides with ArrowRight,
//   - counting the slide images the page asks for on opening (the current slide and the thumbnails near view), and
//   - timing each key press to the new slide's load event (in the page's own clock),
// once against the program in serve mode and once against web/dist served by python3 -m http.server (the peer),
// both signing in at the same stand-in. Usage: bench/leksikon/run [rounds]
import { spawn } from 'node:child_process'
import { randomBytes } from 'node:crypto'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import type { Browser } from 'playwright-core'
import { startStandin } from '../../e2e/standin/server'
import { launchBrowser } from '../../e2e/support/browser'
import { startProgram } from '../../e2e/support/program'

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..')
const rounds = Number(process.argv[2] ?? 3)
const PEER_PORT = 18620

// Records, in the page, when a key goes down and when the reader's slide image has loaded.
const PROBE = `
  window.__lexicon = { keys: [], loads: [] }
  window.addEventListener('keydown', () => window.__lexicon.keys.push(performance.now()), true)
  document.addEventListener('load', (event) => {
    const img = event.target
    if (img instanceof HTMLImageElement && img.classList.contains('lx-slide'))
      window.__lexicon.loads.push([img.alt, performance.now()])
  }, true)
`

interface Result {
  opening: number
  times: number[]
}

async function measure(browser: Browser, startUrl: string, user: { email: string; password: string }): Promise<Result> {
  const context = await browser.newContext({
    viewport: { width: 1400, height: 900 },
  })
  const page = await context.newPage()
  await page.addInitScript({ content: PROBE })
  await page.goto(startUrl)
  await page.locator('input[name="username"]').fill(user.email)
  await page.locator('input[name="password"]').fill(user.password)
  await page.locator('.login-view').getByRole('button', { name: 'Logg inn' }).click()
  await page.waitForFunction(() => !location.hash.startsWith('#/login'))
  const slideRequests: string[] = []
  page.on('request', (request) => {
    if (/\/assets\/Lysbilde\d+-[^/]*\.PNG$/.test(request.url())) slideRequests.push(request.url())
  })
  await page.evaluate(() => (location.hash = '#/service/leksikon'))
  await page.locator('.lx-slide-loaded').waitFor()
  await page.waitForTimeout(1000)
  const opening = slideRequests.length
  const times: number[] = []
  for (let n = 2; n <= 87; n++) {
    await page.keyboard.press('ArrowRight')
    const alt = `Gremunds leksikon – side ${n}`
    await page.waitForFunction((wanted) => window.__lexicon.loads.some(([a]) => a === wanted), alt)
    times.push(
      await page.evaluate((wanted) => {
        const key = window.__lexicon.keys[window.__lexicon.keys.length - 1]
        const load = window.__lexicon.loads.find(([a]) => a === wanted)![1]
        return load - key
      }, alt),
    )
  }
  await context.close()
  return { opening, times }
}

declare global {
  interface Window {
    __lexicon: { keys: number[]; loads: [string, number][] }
  }
}

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}
const fmt = (ms: number) => `${ms.toFixed(1)} ms`

const secret = randomBytes(8).toString('hex')
const user = { email: 'bench@zelmo.no', password: `pw-${secret}` }
const standin = await startStandin({
  authPort: 18502,
  apiPort: 18500,
  testSecret: secret,
  users: [user],
})
const program = await startProgram()
const peer = spawn(
  'python3',
  ['-m', 'http.server', String(PEER_PORT), '--bind', '127.0.0.1', '--directory', path.join(root, 'web/dist')],
  {
    stdio: 'ignore',
  },
)
await new Promise((resolve) => setTimeout(resolve, 800))
const { browser, close } = await launchBrowser()
try {
  const results: Record<string, Result[]> = { program: [], peer: [] }
  for (let round = 0; round < rounds; round++) {
    results.program.push(await measure(browser, program.startUrl, user))
    results.peer.push(await measure(browser, `http://127.0.0.1:${PEER_PORT}/#key=00`, user))
  }
  const summary: Record<string, { opening: number[]; median: number; worst: number }> = {}
  for (const [name, list] of Object.entries(results)) {
    const all = list.flatMap((r) => r.times)
    summary[name] = {
      opening: list.map((r) => r.opening),
      median: median(all),
      worst: Math.max(...all),
    }
    console.log(
      `${name.padEnd(8)} slide requests on opening ${list.map((r) => r.opening).join(', ')} of 87; ` +
        `key to load over ${all.length} pages: median ${fmt(median(all))}, worst ${fmt(Math.max(...all))}`,
    )
  }
  console.log(
    `ratio program / peer: median ${(summary.program.median / summary.peer.median).toFixed(2)}, ` +
      `worst ${(summary.program.worst / summary.peer.worst).toFixed(2)}`,
  )
} finally {
  await close()
  peer.kill()
  await program.stop()
  await standin.close()
}
