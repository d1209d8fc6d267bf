// The service area against the program in serve mode: the menus from the side bar to the I/O module table (tab and
// document titles, trail, search and sort), a card without a page, and the winch load calculator's copy to the
// clipboard. Screenshots at a wide and a narrow window go to <build>/e2e-screenshots.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { overflowing } from '../support/layout'
import { useProgramAndBrowser } from '../support/suite'
import { activePanel, activeTab, routeOf, tabTitles } from '../support/session'
import { screenshot } from '../support/screenshot'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

const counter = async (page: Page) =>
  ((await activePanel(page).locator('.rt-counter').textContent()) ?? '').replace(/\s+/g, ' ').trim()
const firstModel = (page: Page) => activePanel(page).locator('tbody tr.rt-row td').first().textContent()

/** True when the page itself is no wider than the window (wide tables scroll inside their card). */
const fitsWindow = (page: Page) => page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth + 1)

async function clickCard(page: Page, title: string): Promise<void> {
  await activePanel(page).locator('a.menu-card', { hasText: title }).click()
}

describe('the service area', () => {
  it('leads from the side bar through the PLC menu to the I/O module table, which searches and sorts', async () => {
    const { context, page } = await suite.openSignedIn()
    await page.locator('.sidebar-link', { hasText: 'Service og elektro' }).click()
    await expect.poll(() => activeTab(page)).toBe('Service og Elektro')
    expect(await page.title()).toBe('Service elektro – ZELMO Intern')
    expect(await activePanel(page).locator('a.menu-card').count()).toBe(7)

    await clickCard(page, 'PLC')
    await expect.poll(() => activeTab(page)).toBe('PLC')
    expect(routeOf(page)).toBe('/service/plc/')
    expect(await activePanel(page).locator('.page-header-back').getAttribute('href')).toBe('#/service')

    await clickCard(page, 'Oversikt over IO-kort til Omron')
    await expect.poll(() => activeTab(page)).toBe('IO-kort til Omron NX')
    expect(await tabTitles(page)).toEqual(['ZELMO Intern', 'Service og Elektro', 'PLC', 'IO-kort til Omron NX'])
    expect(await page.title()).toBe('IO-kort til Omron NX – ZELMO Intern')
    const trail = await activePanel(page).locator('nav[aria-label="Brødsmulesti"] li').allTextContents()
    expect(trail.map((t) => t.replace(/\s*\/\s*$/, '').trim())).toEqual([
      'Hjem',
      'Service og elektro',
      'PLC',
      'IO-kort til Omron NX',
    ])
    expect(await activePanel(page).locator('.page-header-back').getAttribute('href')).toBe('#/service/plc/')
    expect(await counter(page)).toBe('Viser 35 av 35 moduler')
    expect(await firstModel(page)).toBe('AD2203')

    // Keyboard only: the sort header is a button, the search a field with its clear button after it.
    await activePanel(page).locator('th button', { hasText: 'Modell' }).focus()
    await page.keyboard.press('Enter')
    await expect.poll(() => firstModel(page)).toBe('OD5256')
    expect(await activePanel(page).locator('th[aria-sort="descending"]').textContent()).toContain('▼')
    await activePanel(page).locator('input.rt-search-input').focus()
    await page.keyboard.type('digital pnp')
    await expect.poll(() => counter(page)).toBe('Viser 4 av 35 moduler')
    expect(await activePanel(page).locator('tbody tr.rt-row td:first-child').allTextContents()).toEqual([
      'ID6442',
      'ID5442',
      'ID4442',
      'ID3443',
    ])
    await page.keyboard.press('Tab')
    expect(await page.evaluate(() => document.activeElement?.getAttribute('title'))).toBe('Tøm søk')
    await page.keyboard.press('Enter')
    await expect.poll(() => counter(page)).toBe('Viser 35 av 35 moduler')

    // The datasheet link is checked, never followed.
    const link = activePanel(page).locator('tr.rt-row', { hasText: 'DA2205' }).locator('a.io-datasheet')
    expect(await link.getAttribute('href')).toMatch(
      /^https:\/\/[^/]+\/downloads\/latest\/datasheet\/en\/.+\.pdf#page=32$/,
    )
    expect(await link.getAttribute('target')).toBe('_blank')
    expect(await link.getAttribute('rel')).toBe('noopener noreferrer')
    await screenshot(page, 'service-io-overview-1400.png')
    await page.setViewportSize({ width: 500, height: 900 })
    await page.waitForTimeout(200)
    expect(await fitsWindow(page)).toBe(true)
    await screenshot(page, 'service-io-overview-500.png')

    // Back in the tab of the PLC menu, the document title is the route's again.
    await page.locator('[role="tab"]', { hasText: 'PLC' }).click()
    await expect.poll(() => page.title()).toBe('Service elektro – ZELMO Intern')
    await context.close()
  })

  it('names the indicator menu by its header, and a card without a page shows "Siden finnes ikke"', async () => {
    const { context, page } = await suite.openSignedIn()
    await page.evaluate(() => (location.hash = '#/service/indikatorer-sensorer/'))
    await expect.poll(() => activeTab(page)).toBe('Indikatorer og sensorer')
    await clickCard(page, 'PEX417')
    await expect.poll(() => activeTab(page)).toBe('Siden finnes ikke')
    expect(await activePanel(page).locator('h1').textContent()).toBe('Siden finnes ikke')
    expect(routeOf(page)).toBe('/service/indikatorer-sensorer/pex417')

    await page.evaluate(() => (location.hash = '#/SERVICE/omron-plc-data-types/'))
    await expect.poll(() => activeTab(page)).toBe('Datatyper Omron')
    expect(await counter(page)).toBe('Viser 15 av 15 datatyper')
    await activePanel(page).locator('input.rt-search-input').fill('+127')
    await expect.poll(() => counter(page)).toBe('Viser 1 av 15 datatyper')
    await context.close()
  })

  it('the calculator from the tools menu copies its table to the clipboard', async () => {
    const { context, page } = await suite.openSignedIn()
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], {
      origin: new URL(suite.program.startUrl).origin,
    })
    await page.locator('.sidebar-link', { hasText: 'Verktøy' }).click()
    await clickCard(page, 'Winch Load Calculator')
    await expect.poll(() => routeOf(page)).toBe('/tools/winch-load-calculator')
    expect(await activeTab(page)).toBe('Vinsjberegning')
    const panel = activePanel(page)
    const copy = panel.locator('button.wc-copy')
    expect(await copy.isDisabled()).toBe(true)

    // The placeholders' values, typed.
    for (const label of ['Råverdi ved 4 tonn', 'Råverdi ved 10 tonn']) {
      const field = panel.getByLabel(label)
      const example = (await field.getAttribute('placeholder'))!.replace('F.eks. ', '')
      await field.pressSequentially(example)
    }
    await expect.poll(() => panel.locator('.wc-equation code').textContent()).toBe('RAW = 837,1667 × T + 694,33')
    await copy.click()
    await expect.poll(() => copy.textContent()).toContain('Kopiert!')
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      [
        'Belastning (T)\tRåverdi\tType',
        '4\t4043\tMålt',
        '10\t9066\tMålt',
        '20\t17437,67\tBeregnet',
        '30\t25809,33\tBeregnet',
        '40\t34181,00\tBeregnet',
        '50\t42552,67\tBeregnet',
        '60\t50924,33\tBeregnet',
        '70\t59296,00\tBeregnet',
        '80\t67667,67\tBeregnet',
        '90\t76039,33\tBeregnet',
        '100\t84411,00\tBeregnet',
      ].join('\n'),
    )
    await expect.poll(() => copy.textContent(), { timeout: scaled(5_000) }).toContain('Kopier til Excel')
    expect(await activeTab(page)).toBe('Vinsjberegning')
    await screenshot(page, 'winch-calculator-1400.png', { fullPage: true })
    // Both methods fit a narrow window without clipped or overflowing text.
    const problems: string[] = []
    for (const method of ['4T + 10T', 'Alle fra 0–10T']) {
      await panel.locator('.wc-method-card', { hasText: method }).click()
      for (const width of [1100, 700, 500]) {
        await page.setViewportSize({ width, height: 900 })
        await page.waitForTimeout(150)
        for (const problem of await overflowing(page, '.winch-calc-view'))
          problems.push(`${method} at ${width} px: ${problem}`)
      }
    }
    expect(problems).toEqual([])
    await screenshot(page, 'winch-calculator-500.png', { fullPage: true })
    await context.close()
  })
})
