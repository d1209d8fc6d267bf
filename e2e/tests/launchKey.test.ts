// Serve mode's launch key in Chromium: it never leaves the program's own page, two programs serve side by side in one
// browser, and a tab without a valid key says what to do.
import { createServer, type IncomingMessage, type Server } from 'node:http'
import type { AddressInfo } from 'node:net'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { launchBrowser } from '../support/browser'
import { startProgram, type RunningProgram } from '../support/program'
import { invokeFromPage } from '../support/seam'
import { signIn } from '../support/session'
import { createUser } from '../support/standin'
import { scaled } from '../support/testTime'

let browser: Browser
let closeBrowser: (() => Promise<void>) | undefined
const programs: RunningProgram[] = []

async function program(args: string[] = []): Promise<RunningProgram> {
  const started = await startProgram(args)
  programs.push(started)
  return started
}

beforeAll(async () => {
  ;({ browser, close: closeBrowser } = await launchBrowser())
})
afterAll(async () => {
  await closeBrowser?.()
  await Promise.all(programs.map((p) => p.stop()))
})

const startupDone = (page: Page) =>
  expect.poll(() => page.locator('#startup-screen').count(), { timeout: scaled(15_000) }).toBe(0)

/** Another server on a loopback port that records every request it gets, its page's own requests included. */
async function neighbour(): Promise<{ origin: string; seen: string[]; close: () => Promise<void> }> {
  const seen: string[] = []
  const record = (req: IncomingMessage, body = '') =>
    seen.push(`${req.method} ${req.url} ${JSON.stringify(req.headers)} ${body}`)
  const page = `<!doctype html><title>nabo</title><img src="/pixel.png">
    <script src="/probe.js"></script>`
  // The page calls home every way a browser adds credentials: fetch and beacon with cookies, a WebSocket.
  const probe = `
    fetch('/fetch', { credentials: 'include' }).finally(() => {
      navigator.sendBeacon('/beacon', 'x')
      const ws = new WebSocket('ws://' + location.host + '/socket')
      ws.onerror = ws.onclose = () => fetch('/done')
    })`
  const server: Server = createServer((req, res) => {
    let body = ''
    req.on('data', (chunk) => (body += chunk))
    req.on('end', () => {
      record(req, body)
      const script = req.url === '/probe.js'
      res.writeHead(200, { 'content-type': script ? 'text/javascript' : 'text/html' })
      res.end(script ? probe : req.url === '/' ? page : '')
    })
  })
  server.on('upgrade', (req, socket) => {
    record(req)
    socket.destroy()
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as AddressInfo
  return {
    origin: `http://127.0.0.1:${port}`,
    seen,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  }
}

test('after the start address a page on another loopback port receives no secret in any request', async () => {
  const started = await program()
  const other = await neighbour()
  const context = await browser.newContext()
  try {
    const page = await context.newPage()
    await page.goto(started.startUrl)
    await startupDone(page)
    expect(await invokeFromPage(page, 'plugin:app|version')).toEqual({ ok: true, value: '1.8.0' })
    expect(page.url()).not.toContain(started.key)

    // From the program's page to the neighbour (a Referer would go along), then a tab of its own.
    await page.evaluate((target) => (location.href = target), other.origin + '/')
    const second = await context.newPage()
    await second.goto(other.origin + '/')
    // Both pages got as far as their last request (a page may load more than once on a busy machine).
    await expect.poll(() => other.seen.filter((line) => line.startsWith('GET /done ')).length).toBeGreaterThanOrEqual(2)

    expect(other.seen.some((line) => line.includes('/socket'))).toBe(true)
    expect(other.seen.filter((line) => line.includes(started.key))).toEqual([])
    expect(await context.cookies()).toEqual([])
  } finally {
    await context.close()
    await other.close()
  }
})

test('two programs serve side by side in one browser', async () => {
  const [first, second] = await Promise.all([program(), program()])
  const context = await browser.newContext()
  const pages = await Promise.all([context.newPage(), context.newPage()])
  await pages[0].goto(first.startUrl)
  await pages[1].goto(second.startUrl)
  for (const page of [...pages, ...pages])
    expect(await invokeFromPage(page, 'plugin:app|version')).toEqual({ ok: true, value: '1.8.0' })
  await context.close()
})

describe('a tab the program cannot trust says what to do', () => {
  const notice = (page: Page) => page.getByRole('alertdialog')
  /** A program started for the test, and its page open in a new browser context. */
  const openOnANewProgram = async () => {
    const before = await program()
    const context = await browser.newContext()
    const page = await context.newPage()
    await page.goto(before.startUrl)
    await startupDone(page)
    return { before, port: new URL(before.origin).port, context, page }
  }

  test('program restarted: the old tab’s message', async () => {
    const { before, port, context, page } = await openOnANewProgram()
    await signIn(page, await createUser())
    await expect.poll(() => page.locator('.version-line').first().textContent()).toBe('Versjon 1.8.0')

    await before.stop()
    const after = await program(['--port', port])
    await page.reload()
    await notice(page).waitFor({ timeout: scaled(15_000) })
    expect(await notice(page).getByRole('heading').textContent()).toBe('Programmet er startet på nytt')
    expect(await notice(page).textContent()).toContain('Åpne den nye adressen programmet skrev ut')
    expect(await page.getByText('Versjon utvikling').count()).toBe(0)

    // The newly printed address, opened in a tab, works, and the sign-in (the page's own storage) is kept.
    const cured = await context.newPage()
    await cured.goto(after.startUrl)
    await startupDone(cured)
    await expect.poll(() => cured.locator('.version-line').first().textContent()).toBe('Versjon 1.8.0')
    expect(await notice(cured).count()).toBe(0)
    await context.close()
  })

  test('program stopped: the open tab says so, and turns to the restart message when a new start answers', async () => {
    const { before, port, context, page } = await openOnANewProgram()
    expect(await notice(page).count()).toBe(0)

    await before.stop()
    await notice(page).waitFor({ timeout: scaled(15_000) })
    expect(await notice(page).getByRole('heading').textContent()).toBe('Programmet er stoppet')
    expect(await notice(page).textContent()).toContain('Start programmet igjen og åpne den nye adressen')
    expect((await invokeFromPage(page, 'plugin:app|version')).ok).toBe(false)

    await program(['--port', port])
    await expect
      .poll(() => notice(page).getByRole('heading').textContent(), { timeout: scaled(30_000) })
      .toBe('Programmet er startet på nytt')
    await context.close()
  })

  test('no key (the address typed without its fragment): the start-address message', async () => {
    const started = await program()
    const context = await browser.newContext()
    const page = await context.newPage()
    await page.goto(started.origin + '/')
    await notice(page).waitFor({ timeout: scaled(15_000) })
    expect(await notice(page).getByRole('heading').textContent()).toBe('Åpne programmets startadresse')
    expect((await invokeFromPage(page, 'plugin:app|version')).ok).toBe(false)
    await context.close()
  })
})
