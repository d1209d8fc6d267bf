// The frame of a page benchmark: the stand-in, the program in serve mode and Chromium, one user signed in on a page
// of the given route; everything is ended again when the body returns or fails. Runs inside the test network.
import { randomBytes } from 'node:crypto'
import type { BrowserContext, Page } from 'playwright-core'
import { startStandin } from '../../e2e/standin/server'
import { launchBrowser } from '../../e2e/support/browser'
import { startProgram } from '../../e2e/support/program'

export const API = 'http://127.0.0.1:18500'

export interface BenchPage {
  page: Page
  context: BrowserContext
  user: { email: string; password: string }
  /** The stand-in's test-control secret. */
  secret: string
}

export interface BenchOptions {
  /** The route to open after signing in, e.g. "/tools/zelmo-ai". */
  route: string
  /** A selector of the opened page that shows it is ready. */
  ready: string
  /** Script run in the page before it loads. */
  probe?: string
}

// Waits in the page until the expression holds (the page's content policy allows no evaluation of text there).
export const until = (expression: string) => `new Promise((resolve) => {
  const check = () => (${expression}) ? resolve(true) : setTimeout(check, 20)
  check()
})`

export async function withSignedInPage(options: BenchOptions, body: (bench: BenchPage) => Promise<void>): Promise<void> {
  const secret = randomBytes(8).toString('hex')
  const user = { email: 'bench@zelmo.no', password: `pw-${secret}` }
  const standin = await startStandin({ authPort: 18502, apiPort: 18500, testSecret: secret, users: [user] })
  const program = await startProgram()
  const { browser, close } = await launchBrowser()
  try {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } })
    const page = await context.newPage()
    page.setDefaultTimeout(600_000)
    page.on('crash', () => console.error('the page crashed'))
    page.on('console', (m) => m.type() === 'error' && console.error('page:', m.text()))
    if (options.probe) await page.addInitScript({ content: options.probe })
    await page.goto(program.startUrl)
    await page.locator('input[name="username"]').fill(user.email)
    await page.locator('input[name="password"]').fill(user.password)
    await page.locator('.login-view').getByRole('button', { name: 'Logg inn' }).click()
    await page.evaluate(until("!location.hash.startsWith('#/login')"))
    await page.evaluate(`location.hash = ${JSON.stringify('#' + options.route)}`)
    await page.locator(options.ready).waitFor()
    await body({ page, context, user, secret })
    await context.close()
  } finally {
    await close()
    await program.stop()
    await standin.close()
  }
}
