// The assistant's answer rendering in Chromium: a 40,000-character Markdown answer streamed at full speed in
// 2,000 deltas, against the same answer arriving as one delta (rendered once). Measures, per round:
//   done -> screen   from the moment the done event's bytes reach the page to the frame that shows the final text
//   longest task     the longest main-thread task while the answer arrives (long-task entries, 50 ms and up)
//   main thread      the main thread's busy time over the whole answer (the browser's TaskDuration metric)
// Run with bench/assistant/run [rounds]; it starts the stand-in, the program in serve mode and Chromium.
import { longAnswer } from '../../e2e/standin/areas/assistant'
import { API, until, withSignedInPage } from '../support/signedInPage.mts'

const rounds = Number(process.argv[2] ?? 3)
const line = (event: unknown) => JSON.stringify(event) + '\n'

async function control(secret: string, path: string, body: unknown): Promise<void> {
  const reply = await fetch(`${API}/__test${path}`, {
    method: 'POST',
    headers: { 'x-standin-secret': secret, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  })
  if (!reply.ok) throw new Error(`${path}: ${reply.status} ${await reply.text()}`)
}

/** The answer as `pieces` deltas at full speed, then done carrying the whole text and a closing line. */
function script(text: string, pieces: number) {
  const size = Math.ceil(text.length / pieces)
  const steps = [{ text: line({ type: 'start', conversation_id: null }) }]
  for (let i = 0; i < text.length; i += size) steps.push({ text: line({ type: 'delta', delta: text.slice(i, i + size) }) })
  steps.push({ text: line({ type: 'done', conversation_id: null, message: { id: 1, content: text + FINAL_LINE, sources: [] } }) })
  return { steps }
}

// Page-side code goes in as text: the bundler's helpers for named functions do not exist in the page.
// Runs in the page before it loads: notes when the done event's bytes arrive and watches for long tasks.
const probe = `
  window.__bench = { doneAt: 0, longest: 0 }
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__bench.longest = Math.max(window.__bench.longest, entry.duration)
  }).observe({ type: 'longtask', buffered: false })
  const realFetch = window.fetch.bind(window)
  window.fetch = async (input, init) => {
    const reply = await realFetch(input, init)
    if (!String(input).endsWith('/ai/chat') || !reply.body) return reply
    const decoder = new TextDecoder()
    const watched = reply.body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        if (decoder.decode(chunk, { stream: true }).includes('"type":"done"')) window.__bench.doneAt = performance.now()
        controller.enqueue(chunk)
      },
    }))
    return new Response(watched, { status: reply.status, headers: reply.headers })
  }
`

// Resolves with the time of the first frame that shows the final text, after the done event arrived.
const waitForFinalFrame = (tail: string) => `new Promise((resolve) => {
  const check = () => {
    const answers = document.querySelectorAll('.from-assistant .chat-content')
    const last = answers[answers.length - 1]?.textContent ?? ''
    if (window.__bench.doneAt && last.includes(${JSON.stringify(tail)})) resolve(performance.now())
    else requestAnimationFrame(check)
  }
  requestAnimationFrame(check)
})`

type Bench = { doneAt: number; longest: number }

interface Figures {
  doneToScreenMs: number
  longestTaskMs: number
  mainThreadMs: number
  totalMs: number
}

const text = longAnswer(40_000)
// Only the done event's text ends with this line, so its appearance is the final text on screen.
const tail = 'Svaret er komplett.'
const FINAL_LINE = `\n\n${tail}`

async function main() {
  await withSignedInPage({ route: '/tools/zelmo-ai', ready: '.ai-composer-input', probe }, async ({ page, context, user, secret }) => {
    const cdp = await context.newCDPSession(page)
    await cdp.send('Performance.enable')
    const busy = async () =>
      ((await cdp.send('Performance.getMetrics')).metrics.find((m: { name: string }) => m.name === 'TaskDuration')?.value ?? 0) * 1000

    const once = async (pieces: number): Promise<Figures> => {
      await page.getByRole('button', { name: 'Ny samtale' }).click()
      await control(secret, '/assistant/next', { email: user.email, script: script(text, pieces) })
      await page.evaluate('window.__bench.doneAt = 0; window.__bench.longest = 0')
      const before = await busy()
      const started = Date.now()
      await page.locator('.ai-composer-input').fill('Lang forklaring, takk')
      // The frame that first shows the final text, seen from inside the page.
      const shown = page.evaluate(waitForFinalFrame(tail)) as Promise<number>
      shown.catch(() => {}) // a failure surfaces where it is awaited
      await page.locator('.ai-composer-input').press('Enter')
      const shownAt = await shown
      await page.evaluate(until("!document.querySelector('.ai-waiting') && !document.querySelector('.ai-composer-input').disabled"))
      const totalMs = Date.now() - started
      const after = await busy()
      const b = (await page.evaluate('window.__bench')) as Bench
      return { doneToScreenMs: shownAt - b.doneAt, longestTaskMs: b.longest, mainThreadMs: after - before, totalMs }
    }

    const rows: Array<[string, Figures]> = []
    for (let r = 0; r < rounds; r++) {
      rows.push(['2,000 deltas', await once(2000)])
      rows.push(['one delta', await once(1)])
    }
    const fmt = (n: number) => n.toFixed(1).padStart(9)
    console.log(`answer: ${text.length} characters; goals: done -> screen < 100 ms, longest task < 50 ms`)
    console.log('case            done->screen  longest task  main thread     total (ms)')
    for (const [name, f] of rows) {
      console.log(`${name.padEnd(14)} ${fmt(f.doneToScreenMs)}     ${fmt(f.longestTaskMs)}     ${fmt(f.mainThreadMs)}  ${fmt(f.totalMs)}`)
    }
  })
}

await main()
