import { expect, test } from 'vitest'
import { useProgramAndBrowser } from '../support/suite'
import { invokeFromPage } from '../support/seam'

const suite = useProgramAndBrowser()

test('the start-up screen fades, a signed-out start lands on sign-in, and the seam answers', async () => {
  const page = await suite.browser.newPage()
  const errors: string[] = []
  page.on('pageerror', (e) => errors.push(String(e)))
  await page.goto(suite.program.startUrl)
  expect(new URL(page.url()).pathname).toBe('/')
  await expect.poll(() => page.locator('#startup-screen').count(), { timeout: 15_000 }).toBe(0)
  await expect.poll(() => new URL(page.url()).hash).toBe('#/login?redirect=/')
  expect(await page.title()).toBe('Logg inn – ZELMO Intern')
  expect(await invokeFromPage(page, 'plugin:app|version')).toEqual({ ok: true, value: '1.8.0' })
  expect(errors).toEqual([])
})

test('a page without the launch secret cannot reach the seam', async () => {
  const context = await suite.browser.newContext()
  const page = await context.newPage()
  await page.goto(suite.program.origin + '/')
  // The page itself is served, but its seam is refused.
  expect((await invokeFromPage(page, 'plugin:app|version')).ok).toBe(false)
  await context.close()
})
