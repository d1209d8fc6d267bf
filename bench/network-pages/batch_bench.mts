// The network monitor page in Chromium with the program's real ping monitor in the test network: how long the page
// takes from a "network-ping-batch" event's arrival to the updated table, with the filter "Alle" (all 265 rows
// drawn). The page writes one performance entry per batch ("zelmo:network-ping-batch", its detail holding the
// number of results); this reads them through an observer installed before the page loads. Goal: a 48-result
// batch in under 4 ms, median.
// Run with bench/network-pages/run [seconds]; it starts the stand-in, the program in serve mode and Chromium.
import { until, withSignedInPage } from '../support/signedInPage.mts'

const seconds = Number(process.argv[2] ?? 40)

// Page-side code goes in as text: the bundler's helpers for named functions do not exist in the page.
const probe = `
  window.__batches = []
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      if (e.name === 'zelmo:network-ping-batch') window.__batches.push({ ms: e.duration, results: e.detail.results })
    }
  }).observe({ type: 'measure' })
`

const quantile = (sorted: number[], q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN

async function main() {
  await withSignedInPage({ route: '/tools/network-scanner', ready: '.scanner-title', probe }, async ({ page }) => {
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
  })
}

await main()
