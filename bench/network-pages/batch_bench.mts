// The network monitor page in Chromium with the program's real ping monitor in the test network: how long the page
// takes from a "network-ping-batch" event's arrival to the updated table, with the filter "Alle" (all 265 rows
// drawn). The page writes one performance entry per batch ("zelmo:network-ping-batch", its detail holding the
// number of results); this reads them through an observer installed before the page loads. Goal: a 48-result
// batch in under 4 ms, median.
// Run with bench/network-pages/run [seconds]; it starts the stand-in, the program in serve mode and Chromium.
import { randomBytes } from 'node:crypto'
import { startStandin } from '../../e2e/standin/server'
import { launchBrowser } from '../../e2e/support/browser'
import { startProgram } from '../../e2e/support/program'

const seconds = Number(process.argv[2] ?? 40)
const secret = randomBytes(8).toString('hex')
const user = { email: 'bench@zelmo.no', password: `pw-${secret}` }

// Page-side code goes in as text: the bundler's helpers for named functions do not exist in the page.
const probe = `
  window.__batches = []
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      if (e.name === 'zelmo:network-ping-batch') window.__batches.push({ ms: e.duration, results: e.detail.results })
    }
  }).observe({ type: 'measure' })
`
const until = (expression: string) => `new Promise((resolve) => {
  const check = () => (${expression}) ? resolve(true) : setTimeout(check, 20)
  check()
})`

const quantile = (sorted: number[], q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN

async function main() {
  const standin = await startStandin({ authPort: 18502, apiPort: 18500, testSecret: secret, users: [user] })
  const program = await startProgram()
  const { browser, close } = await launchBrowser()
  try {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } })
    const page = await context.newPage()
    await page.addInitScript({ content: probe })
    await page.goto(program.startUrl)
    await page.locator('input[name="username"]').fill(user.email)
    await page.locator('input[name="password"]').fill(user.password)
    await page.locator('.login-view').getByRole('button', { name: 'Logg inn' }).click()
    await page.evaluate(until("!location.hash.startsWith('#/login')"))
    await page.evaluate("location.hash = '#/tools/network-scanner'")
    await page.locator('.scanner-title').waitFor()
    await page.getByRole('button', { name: 'Alle', exact: true }).click()
    await page.evaluate(until("document.querySelectorAll('tr.host-row').length === 265"))
    // Leave out the start, while the first inspections and the first round fill the table.
    await page.waitForTimeout(5000)
    await page.evaluate('window.__batches = []')
    await page.waitForTimeout(seconds * 1000)
    const batches = (await page.evaluate('window.__batches')) as { ms: number; results: number }[]
    const rows = await page.locator('tr.host-row').count()
    const full = batches.filter((b) => b.results === 48).map((b) => b.ms).sort((a, b) => a - b)
    const all = batches.map((b) => b.ms).sort((a, b) => a - b)
    const fmt = (n: number) => n.toFixed(2).padStart(7)
    console.log(`rows drawn: ${rows}; batches in ${seconds} s: ${batches.length} (${full.length} of 48 results)`)
    console.log('batches         count   median      p90      max (ms)')
    for (const [name, list] of [['48 results', full], ['all', all]] as const) {
      console.log(`${name.padEnd(14)} ${String(list.length).padStart(6)}  ${fmt(quantile(list, 0.5))}  ${fmt(quantile(list, 0.9))}  ${fmt(list.at(-1) ?? NaN)}`)
    }
    console.log(`goal: median of a 48-result batch < 4 ms: ${quantile(full, 0.5) < 4 ? 'met' : 'NOT met'}`)
    await context.close()
  } finally {
    await close()
    await program.stop()
    await standin.close()
  }
}

await main()
