// The ticket page's pictures and the creation form's ship chooser in Chromium, against the stand-in on loopback:
//   publish 10 × 2 MB   from the click on "Publiser" until the new update shows its ten pictures (all decoded)
//   reload 60 pictures  from a reload of the page until the "Bilder" card shows all 60 pictures (all decoded)
//   chooser open        5,000 ships: from the click on "Velg fartøy" until the frame that shows the rows
//   chooser keystroke   a search character typed until the frame that shows the new matches
// Goals: 3 s for the first two, 100 ms for the last two. Run with bench/tickets/run; needs the built program.
import { API, until, withSignedInPage } from '../support/signedInPage.mts'
import { solidPng } from '../../e2e/support/pngFile'

const MB = 1 << 20
const rounds = Number(process.argv[2] ?? 3)

async function control<T>(secret: string, path: string, body: unknown): Promise<T> {
  const reply = await fetch(`${API}/__test${path}`, {
    method: 'POST',
    headers: { 'x-standin-secret': secret, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  })
  if (!reply.ok) throw new Error(`${path}: ${reply.status} ${await reply.text()}`)
  return ((await reply.json()) as { data: T }).data
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const report = (label: string, values: number[], goal: number) =>
  console.log(
    `${label.padEnd(22)} median ${median(values).toFixed(0).padStart(5)} ms  max ${Math.max(...values)
      .toFixed(0)
      .padStart(5)} ms  (goal ${goal} ms) ${Math.max(...values) <= goal ? 'ok' : 'OVER'}`,
  )

// Page-side code goes in as text: the bundler's helpers for named functions do not exist in the page.
const decoded = (selector: string, count: number) =>
  `[...document.querySelectorAll(${JSON.stringify(selector)})].filter((img) => img.complete && img.naturalWidth > 0).length >= ${count}`
const panel = '.workspace-tab-page:not([hidden])'
const afterFrame = `new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))`

await withSignedInPage({ route: '/support', ready: '.board-results' }, async ({ page, user, secret }) => {
  page.setDefaultTimeout(120_000)
  const { id } = await control<{ id: number }>(secret, '/tickets/create', {
    email: user.email,
    short_comment: 'Benchmark: bilder',
  })
  await page.evaluate(`location.hash = '#/support/${id}'`)
  await page.locator(`${panel} .updates-card`).waitFor()

  const publish: number[] = []
  for (let round = 0; round < 6; round++) {
    const files = Array.from({ length: 10 }, (_, n) => ({
      name: `bilde-${round}-${n}.png`,
      mimeType: 'image/png',
      buffer: solidPng([(round * 40) % 256, n * 20, 120], 320, 240, 2 * MB),
    }))
    await page.locator(`${panel} [data-testid="picture-picker"]`).setInputFiles(files)
    await page.locator(`${panel} [aria-label="Skriv en oppdatering"]`).fill(`Runde ${round + 1}`)
    const start = Date.now()
    await page.locator(`${panel} .composer button[type="submit"]`).click()
    await page.evaluate(until(`document.querySelectorAll('${panel} .update').length === ${round + 1} && (${decoded(`${panel} .update:first-child .thumb img`, 10)})`))
    publish.push(Date.now() - start)
    console.error(`publish round ${round + 1}: ${publish.at(-1)} ms`)
  }

  const reload: number[] = []
  for (let round = 0; round < rounds; round++) {
    const start = Date.now()
    await page.reload()
    await page.evaluate(until(`document.querySelectorAll('${panel} .pictures-card .grid img').length >= 60`))
    const drawn = (await page.evaluate('performance.now()')) as number
    await page.evaluate(until(decoded(`${panel} .pictures-card .grid img`, 60)))
    reload.push(Date.now() - start)
    // Where the reload's time went: until the first picture was asked for, the span of the picture fetches, one
    // picture's fetch on average (the service's serving and the page's reading of the bytes), then drawing and decoding.
    const split = (await page.evaluate(`(() => {
      const files = performance.getEntriesByType('resource').filter((entry) => /\\/images\\/\\d+\\/file$/.test(entry.name))
      const first = Math.min(...files.map((entry) => entry.startTime))
      const last = Math.max(...files.map((entry) => entry.responseEnd))
      const mean = files.reduce((sum, entry) => sum + entry.duration, 0) / files.length
      return { count: files.length, first, span: last - first, mean, shown: performance.now() }
    })()`)) as { count: number; first: number; span: number; mean: number; shown: number }
    console.error(
      `reload round ${round + 1}: ${reload.at(-1)} ms; ${split.count} picture fetches from ${split.first.toFixed(0)} ms ` +
        `over ${split.span.toFixed(0)} ms (${split.mean.toFixed(0)} ms each on average), drawn at ${drawn.toFixed(0)} ms, ` +
        `all decoded by ${split.shown.toFixed(0)} ms`,
    )
  }

  await control(secret, '/tickets/ships', { count: 5000 })
  const open: number[] = []
  const keys: number[] = []
  for (let round = 0; round < rounds; round++) {
    await page.evaluate(`location.hash = '#/support/new/${round + 1}'`)
    await page.locator(`${panel} .create-form`).waitFor()
    const openMs = await page.evaluate(`new Promise((resolve) => {
      const start = performance.now()
      const button = [...document.querySelectorAll('${panel} .choose-ship')][0]
      button.click()
      const check = () => document.querySelector('.chooser .ship-row')
        ? requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0))
        : requestAnimationFrame(check)
      check()
    })`)
    open.push(openMs as number)
    for (const value of ['T', 'Te', 'Tes', 'Test', 'Testfartøy 4', 'Testfartøy 49']) {
      const keyMs = await page.evaluate(`new Promise((resolve) => {
        const input = document.querySelector('.chooser input[type="search"]')
        const start = performance.now()
        input.value = ${JSON.stringify(value)}
        input.dispatchEvent(new Event('input', { bubbles: true }))
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0))
      })`)
      keys.push(keyMs as number)
    }
    const count = await page.locator('.chooser .chooser-count').textContent()
    if (count !== '111 fartøy') throw new Error(`the search found ${count}`)
    await page.keyboard.press('Escape')
    await page.evaluate(afterFrame)
  }

  report('publish 10 × 2 MB', publish, 3000)
  report('reload 60 pictures', reload, 3000)
  report('ship chooser open', open, 100)
  report('ship chooser key', keys, 100)
})
