// Keyboard use in a narrow window: the release page's typed input guards its tab, its file tiles open their
// choosers from the keyboard, its refusal comes into view when the form's button is far below it, and the tab in
// front stays in view in a full tab strip while Ctrl+Tab moves through it.
import { expect, test } from 'vitest'
import type { FileChooser, Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { activeTab, answerNextQuestion, signIn } from '../support/session'
import { createUser } from '../support/standin'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

const tabTitles = (page: Page) => page.locator('[role="tab"] .workspace-tab-title').allTextContents()
const focusedTile = (page: Page) =>
  page.evaluate(() => Array.from(document.querySelectorAll('.file-tile')).indexOf(document.activeElement as Element))
// Where an element is against the visible part of the page: above, below or in view.
const placeOf = (page: Page, selector: string) =>
  page.locator(selector).evaluate((element) => {
    const box = element.getBoundingClientRect()
    return box.bottom <= 0 ? 'above' : box.top >= window.innerHeight ? 'below' : 'in view'
  })
// Whether the tab in front lies wholly inside the tab strip's visible width, and whether the strip overflows.
const frontTabShown = (page: Page) =>
  page.evaluate(() => {
    const strip = document.querySelector('.workspace-tab-strip')!
    const tab = document.querySelector('[role="tab"][aria-selected="true"]')!.getBoundingClientRect()
    const seen = strip.getBoundingClientRect()
    return {
      full: strip.scrollWidth > strip.clientWidth,
      shown: tab.left >= seen.left - 1 && tab.right <= seen.right + 1,
    }
  })

test('the release page by keyboard in a narrow window, and the tab in front kept in view', async () => {
  const context = await suite.browser.newContext({ viewport: { width: 700, height: 600 } })
  const page = await context.newPage()
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(String(error)))
  // One listener for the whole test: each waitForEvent would switch the browser's chooser interception on and off,
  // and a key press that overtakes the switching opens a real chooser, which blocks every later one.
  const choosers: FileChooser[] = []
  page.on('filechooser', (chooser) => choosers.push(chooser))
  try {
    await page.goto(suite.program.startUrl)
    await expect.poll(() => page.locator('#startup-screen').count(), { timeout: scaled(15_000) }).toBe(0)
    await signIn(page, await createUser({ admin: true }))
    await page.evaluate(() => (location.hash = '#/admin/updates'))
    await expect
      .poll(() => page.locator('[data-testid="current-version"]').count(), { timeout: scaled(15_000) })
      .toBe(1)

    // Typed release notes are unsaved input: Ctrl+W asks, and keeping them keeps the tab and the text.
    const notes = page.locator('.admin-updates textarea')
    await notes.focus()
    await page.keyboard.press('End')
    await page.keyboard.type(' Rettet utskrift.')
    const questions = answerNextQuestion(page)
    await page.keyboard.press('Control+w')
    await expect
      .poll(() => questions, { timeout: scaled(10_000) })
      .toEqual(['«App-versjon» har ulagrede endringer. Vil du forkaste dem?'])
    expect(await activeTab(page)).toBe('App-versjon')
    expect(await notes.inputValue()).toMatch(/ Rettet utskrift\.$/)

    // Tab reaches each file tile; Enter opens the first one's chooser and Space the second one's.
    for (const [index, key] of [
      [0, 'Enter'],
      [1, 'Space'],
    ] as const) {
      for (let presses = 0; presses < 80 && (await focusedTile(page)) !== index; presses++) {
        await page.keyboard.press('Tab')
      }
      expect(await focusedTile(page)).toBe(index)
      const before = choosers.length
      await page.keyboard.press(key)
      await expect
        .poll(() => choosers.length, {
          timeout: scaled(15_000),
          message: `the tile ${index} opened no file chooser on ${key}`,
        })
        .toBe(before + 1)
      const chooser = choosers[before]
      if (index === 0) {
        await chooser.setFiles({
          name: 'installer.exe',
          mimeType: 'application/octet-stream',
          buffer: Buffer.from('MZ'),
        })
      }
    }
    await expect.poll(() => page.locator('.file-tile').first().textContent()).toContain('installer.exe')

    // An installer without its signature is refused; the refusal sits above the form and comes into view.
    const publish = page.getByRole('button', { name: 'Publiser ny revisjon' })
    await publish.focus()
    expect(await placeOf(page, '.current-box')).toBe('above')
    await page.keyboard.press('Enter')
    await expect.poll(() => page.locator('.admin-updates [role="alert"]').textContent()).toContain('signaturfilen')
    await expect.poll(() => placeOf(page, '.admin-updates [role="alert"]'), { timeout: scaled(10_000) }).toBe('in view')

    // A full tab strip at 500 px: Ctrl+Tab from the last tab wraps to the first, Ctrl+Shift+Tab back to the last;
    // each time the tab in front is scrolled into view.
    await page.setViewportSize({ width: 500, height: 600 })
    for (const link of ['Søk', 'Kart', 'Dokumenter', 'Verktøy', 'Min profil']) {
      const before = (await tabTitles(page)).length
      await page.locator('.sidebar-link', { hasText: link }).click()
      await expect.poll(async () => (await tabTitles(page)).length, { timeout: scaled(15_000) }).toBe(before + 1)
    }
    expect(await activeTab(page)).toBe('Min profil')
    await expect.poll(() => frontTabShown(page)).toEqual({ full: true, shown: true })
    const titles = await tabTitles(page)
    for (const [keys, title] of [
      ['Control+Tab', titles[0]],
      ['Control+Shift+Tab', titles.at(-1)],
      ['Control+Tab', titles[0]],
    ] as const) {
      await page.keyboard.press(keys)
      await expect.poll(() => activeTab(page)).toBe(title)
      await expect.poll(() => frontTabShown(page)).toEqual({ full: true, shown: true })
    }
    expect(errors).toEqual([])
  } finally {
    await context.close()
  }
})
