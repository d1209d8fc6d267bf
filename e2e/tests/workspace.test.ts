import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { answerNextQuestion, signIn, tabTitles } from '../support/session'
import { createUser } from '../support/standin'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

const activeTitle = (page: Page) =>
  page.locator('[role="tab"][aria-selected="true"] .workspace-tab-title').textContent()

// Marks the active tab as holding unsaved input through the tab context its page receives, as a form page does.
function markActiveTabDirty(page: Page): Promise<boolean> {
  return page.evaluate(() => {
    type Instance = { provides?: Record<string, unknown>; props?: { active?: boolean }; subTree?: Node }
    type Node = { component?: Instance; children?: unknown }
    const seen = new Set<unknown>()
    const walk = (node: Node | undefined): boolean => {
      if (!node || typeof node !== 'object' || seen.has(node)) return false
      seen.add(node)
      const instance = node.component
      const context = instance?.provides?.['zelmo-workspace-tab'] as
        { setDirty?: (k: string, d: boolean) => void } | undefined
      if (instance?.props?.active === true && instance.props && 'tab' in instance.props && context?.setDirty) {
        context.setDirty('e2e', true)
        return true
      }
      if (instance && walk(instance.subTree)) return true
      return Array.isArray(node.children) && node.children.some((child) => walk(child as Node))
    }
    return walk((document.getElementById('app') as unknown as { _vnode: Node })._vnode)
  })
}

test('tabs open, switch, ask before a dirty tab closes, and come back after a reload', async () => {
  const browserContext = await suite.browser.newContext({ viewport: { width: 1400, height: 860 } })
  const page = await browserContext.newPage()
  const errors: string[] = []
  page.on('pageerror', (e) => errors.push(String(e)))
  await page.goto(suite.program.startUrl)
  await expect.poll(() => page.locator('#startup-screen').count(), { timeout: scaled(15_000) }).toBe(0)
  await signIn(page, await createUser())

  // The start page's header names its tab.
  await expect.poll(() => tabTitles(page)).toEqual(['ZELMO Intern'])
  for (const link of ['Søk', 'Kart', 'Verktøy']) await page.locator('.sidebar-link', { hasText: link }).click()
  await expect.poll(() => tabTitles(page)).toEqual(['ZELMO Intern', 'Skipssøk', 'Kart', 'Verktøy'])
  expect(await activeTitle(page)).toBe('Verktøy')
  expect(await page.title()).toBe('ZELMO Intern')

  // Switching is a navigation: the address and the document title follow the tab.
  await page.locator('[role="tab"]', { hasText: 'Kart' }).click()
  await expect.poll(() => new URL(page.url()).hash).toBe('#/kart')
  expect(await page.title()).toBe('Kart – ZELMO Intern')
  await page.locator('[role="tab"]', { hasText: 'Skipssøk' }).click()
  await page.locator('[role="tab"]', { hasText: 'Kart' }).click()
  expect(await markActiveTabDirty(page)).toBe(true)
  await expect.poll(() => page.locator('[role="tab"][aria-selected="true"] .workspace-tab-dirty').count()).toBe(1)

  const questions = answerNextQuestion(page)
  await page.getByRole('button', { name: 'Lukk Kart' }).first().click()
  await expect.poll(() => questions).toEqual(['«Kart» har ulagrede endringer. Vil du forkaste dem?'])
  expect(await tabTitles(page)).toEqual(['ZELMO Intern', 'Skipssøk', 'Kart', 'Verktøy'])

  answerNextQuestion(page, 'accept')
  await page.getByRole('button', { name: 'Lukk Kart' }).first().click()
  await expect.poll(() => tabTitles(page)).toEqual(['ZELMO Intern', 'Skipssøk', 'Verktøy'])
  // The tab used before the closed one comes to the front, not its neighbour.
  expect(await activeTitle(page)).toBe('Skipssøk')

  await page.reload()
  await expect.poll(() => tabTitles(page), { timeout: scaled(15_000) }).toEqual(['ZELMO Intern', 'Skipssøk', 'Verktøy'])
  expect(await activeTitle(page)).toBe('Skipssøk')

  // A start on the dashboard reopens the tab the user last worked in.
  await page.goto('about:blank')
  await page.goto(suite.program.origin + '/#/hjem')
  await expect.poll(() => new URL(page.url()).hash, { timeout: scaled(15_000) }).toBe('#/sok')
  expect(await tabTitles(page)).toEqual(['ZELMO Intern', 'Skipssøk', 'Verktøy'])
  expect(errors).toEqual([])
  await browserContext.close()
})
