import { readFile } from 'node:fs/promises'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { expect, test } from 'vitest'
import { useProgramAndBrowser } from '../support/suite'
import { NOVNC_LICENCE_FILES } from '../../web/generators/novnc-licenses.gen.mjs'
import { invokeFromPage } from '../support/seam'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

test('the start-up screen fades, a signed-out start lands on sign-in, and the seam answers', async () => {
  const page = await suite.browser.newPage()
  const errors: string[] = []
  page.on('pageerror', (e) => errors.push(String(e)))
  const response = await page.goto(suite.program.startUrl)
  // The build's fetch directives lead the policy: pictures and requests only from the program and the service.
  expect(response?.headers()['content-security-policy']).toMatch(
    new RegExp(
      "^default-src 'self'; img-src 'self' data: blob: http://127\\.0\\.0\\.1:18502 http://127\\.0\\.0\\.1:18500; " +
        "connect-src 'self' blob: data: http://127\\.0\\.0\\.1:18502 http://127\\.0\\.0\\.1:18500 ws://127\\.0\\.0\\.1:\\*; .*script-src 'self'",
    ),
  )
  expect(new URL(page.url()).pathname).toBe('/')
  await expect.poll(() => page.locator('#startup-screen').count(), { timeout: scaled(15_000) }).toBe(0)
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

test("the VNC client's licence texts are served as the installed package holds them", async () => {
  const noVnc = fileURLToPath(new URL('../../web/node_modules/@novnc/novnc/', import.meta.url))
  for (const [name, source] of Object.entries(NOVNC_LICENCE_FILES)) {
    const reply = await fetch(`${suite.program.origin}/licenses/novnc/${name}`)
    expect(reply.status, name).toBe(200)
    expect(await reply.text(), name).toBe(await readFile(path.join(noVnc, source), 'utf8'))
  }
})
