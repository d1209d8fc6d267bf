import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser } from 'playwright-core'
import { launchBrowser } from '../support/browser'
import { startProgram, type RunningProgram } from '../support/program'

let program: RunningProgram
let browser: Browser
let closeBrowser: () => Promise<void>

beforeAll(async () => {
  program = await startProgram()
  ;({ browser, close: closeBrowser } = await launchBrowser())
})

afterAll(async () => {
  await closeBrowser?.()
  await program?.stop()
})

test('the start-up screen fades and the page reads the version through the seam', async () => {
  const page = await browser.newPage()
  const errors: string[] = []
  page.on('pageerror', (e) => errors.push(String(e)))
  await page.goto(program.startUrl)
  expect(new URL(page.url()).pathname).toBe('/')
  await expect.poll(() => page.locator('#startup-screen').count(), { timeout: 15_000 }).toBe(0)
  await expect.poll(() => page.locator('[data-testid="app-version"]').textContent()).toBe('Versjon 1.8.0')
  expect(await page.title()).toBe('Start – ZELMO Intern')
  expect(errors).toEqual([])
})

test('a page without the launch secret cannot reach the seam', async () => {
  const context = await browser.newContext()
  const page = await context.newPage()
  await page.goto(program.origin + '/')
  // The page itself is served, but its seam is refused: the version call fails.
  await expect.poll(() => page.locator('.status-error').count(), { timeout: 15_000 }).toBe(1)
  expect(await page.locator('[data-testid="app-version"]').count()).toBe(0)
  await context.close()
})
