// The ship search and the dashboard against the program in serve mode and the stand-in: folded searches, the
// cached "all" list shown before the service answers, a reload on a finished sync, and a dashboard whose areas
// fail one at a time. Screenshots at 1400 and 500 px go to <build>/e2e-screenshots.
import { afterAll, beforeEach, describe, expect, it } from 'vitest'
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readdirSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { goTo, routeOf, shellShown } from '../support/session'
import { scriptTicketFault, setShipSettings, visitsOf } from '../support/standin'
import { screenshot } from '../support/screenshot'
import { shipName } from '../standin/areas/ships'
import { beyond, scaled } from '../support/testTime'
import { SERVICE_REPLY_TIMEOUT_MS } from '../../web/src/shell/service/replyTimeout'

const dataHome = mkdtempSync(path.join(tmpdir(), 'zelmo-e2e-pages-'))
const suite = useProgramAndBrowser([], { XDG_DATA_HOME: dataHome })
afterAll(() => rmSync(dataHome, { recursive: true, force: true }))

/** Ships of the sample generator that are the company's own (the "zelmo" list): all but ids 6, 13, 20, … */
const zelmoCount = (ships: number) => ships - Math.floor((ships + 1) / 7)

/**
 * The list cache lives in the program's database, shared by every user of this program (as on one PC): each
 * test starts without it.
 */
function clearListCache(): void {
  const found = readdirSync(dataHome, { recursive: true, encoding: 'utf8' }).find((f) => f.endsWith('zelmo-intern.db'))
  // The program may be writing at that moment (a sync of the test before): wait for its lock rather than fail.
  if (found)
    execFileSync('sqlite3', ['-cmd', '.timeout 10000', path.join(dataHome, found), 'DELETE FROM ship_list_cache'])
}
beforeEach(clearListCache)

const count = (page: Page) =>
  page
    .locator('.search-count strong')
    .textContent()
    .then((t) => Number(t))
const cardNames = (page: Page) => page.locator('.ship-card .ship-name').allTextContents()
const searchBox = (page: Page) => page.locator('.search-field input')
/** The text of the first element the selector finds, or "" while there is none. */
const text = (page: Page, selector: string) =>
  page
    .locator(selector)
    .first()
    .textContent({ timeout: scaled(500) })
    .then((t) => (t ?? '').trim())
    .catch(() => '')

async function shoot(page: Page, name: string): Promise<void> {
  await screenshot(page, name)
}

describe('the ship search', () => {
  it('finds folded names, shows the cached "all" list before the service answers, and pages', async () => {
    const { user, page, context } = await suite.openSignedIn({ shipSettings: { ships: 600 } })
    await goTo(page, '/sok/')
    await expect.poll(() => count(page), { timeout: scaled(20_000) }).toBe(zelmoCount(600))
    expect((await cardNames(page)).length).toBe(200)
    await shoot(page, 'ship-search-1400.png')

    for (const [text, names] of [
      ['ost', ['Storm Oest', 'Østbris']],
      ['oe', ['Storm Oest', 'Sjøen']],
      ['ålesund', ['Ålesund Express']],
    ] as const) {
      await searchBox(page).fill(text)
      await expect.poll(() => cardNames(page), { message: text }).toEqual(expect.arrayContaining([...names]))
    }
    await searchBox(page).fill('')

    // Scrolling near the end adds the next 200 cards.
    await page.locator('.search-list').evaluate((el) => el.scrollTo({ top: el.scrollHeight }))
    await expect.poll(async () => (await cardNames(page)).length).toBe(400)

    // The first switch fetches and stores "all"; back to the own fleet; then, with the service slow, the
    // switch shows the stored "all" list at once.
    const toggle = page.getByRole('switch', { name: 'Vis alle skip' })
    await toggle.check()
    await expect.poll(() => count(page)).toBe(600)
    await toggle.uncheck()
    await expect.poll(() => count(page)).toBe(zelmoCount(600))
    // The service's delay is the test's yardstick: longer than the page may take to show the stored list.
    await setShipSettings(user.email, { ships: 600, delayMs: { 'ship-list': scaled(4_000) } })
    const started = Date.now()
    await toggle.check()
    await expect.poll(() => count(page), { timeout: scaled(3_000) }).toBe(600)
    expect(Date.now() - started).toBeLessThan(scaled(3_000))
    await context.close()
  })

  it('reloads its list when a sync has finished', async () => {
    const { user, page, context } = await suite.openSignedIn({ shipSettings: { ships: 30 } })
    await goTo(page, '/sok/')
    await expect.poll(() => count(page), { timeout: scaled(20_000) }).toBe(zelmoCount(30))
    await setShipSettings(user.email, { ships: 90 })
    await page.locator('.sync-button').click()
    await expect.poll(() => text(page, '.sync-success'), { timeout: scaled(30_000) }).toContain('90 skip')
    await expect.poll(() => count(page)).toBe(zelmoCount(90))
    await context.close()
  })

  it('shows the service failure when there is no cached list, and a yard card searches the ships', async () => {
    const { user, page, context } = await suite.openSignedIn({
      shipSettings: { ships: 30, fail: { 'ship-list': 'Skipslisten er utilgjengelig.' } },
    })
    await goTo(page, '/sok/')
    await expect
      .poll(() => text(page, '.search-empty'), { timeout: scaled(20_000) })
      .toContain('Skipslisten er utilgjengelig.')
    await setShipSettings(user.email, { ships: 30 })
    await page.getByRole('tab', { name: 'Verft', exact: true }).click()
    await expect.poll(() => routeOf(page)).toBe('/sok/?type=verft')
    // The switch of "Vis alle skip" asks the service again.
    await page.getByRole('tab', { name: 'Skip', exact: true }).click()
    await page.getByRole('switch', { name: 'Vis alle skip' }).check()
    await expect.poll(() => count(page)).toBe(30)
    await page.getByRole('tab', { name: 'Verft', exact: true }).click()
    const first = page.locator('.group-card').first()
    const yard = (await first.locator('.group-name').textContent())!.trim()
    const yardCount = Number((await first.locator('.group-count').textContent())!.replace(' skip', ''))
    await first.click()
    await expect.poll(() => searchBox(page).inputValue()).toBe(yard)
    expect(await page.getByRole('tab', { name: 'Skip', exact: true }).getAttribute('aria-selected')).toBe('true')
    // A ship naming the yard in both fields counts twice in the group, once in the list. The list filters once
    // the search text has settled.
    await expect.poll(() => count(page)).toBeLessThanOrEqual(yardCount)
    expect(await count(page)).toBeGreaterThan(0)
    await context.close()
  })

  it("is usable at 500 px and by keyboard: a focused card's link opens the ship page with Enter", async () => {
    const { page, context } = await suite.openSignedIn({ shipSettings: { ships: 30 }, width: 500 })
    await goTo(page, '/sok/')
    await expect.poll(() => count(page), { timeout: scaled(20_000) }).toBe(zelmoCount(30))
    await shoot(page, 'ship-search-500.png')
    await searchBox(page).fill('østbris')
    await expect.poll(() => cardNames(page)).toEqual(['Østbris'])
    // Tab from the search field past the clear button and the switch to the link of the card's name.
    await searchBox(page).focus()
    const focused = () => page.evaluate(() => document.activeElement?.className ?? '')
    for (let i = 0; i < 5 && !(await focused()).includes('ship-link'); i++) await page.keyboard.press('Tab')
    expect(await focused()).toContain('ship-link')
    expect(await page.evaluate(() => document.activeElement?.closest('.ship-card .ship-name') != null)).toBe(true)
    await page.keyboard.press('Enter')
    await expect.poll(() => routeOf(page)).toBe('/sok/skip/1')
    await context.close()
  })
})

describe('the dashboard', () => {
  it('shows tickets, name changes and the user’s ship visits, and "Se alle" leads to the not-found page', async () => {
    const { page: first, context, user } = await suite.openSignedIn({ shipSettings: {} })
    // The dashboard opened at sign-in and loads once: visit a ship page (on record once the service has it), then
    // start the page again (a new tab of the same browser, which finds the sign-in).
    await goTo(first, '/sok/skip/7')
    await expect
      .poll(async () => (await visitsOf(user.email)).some((v) => v.pageType === 'ship' && v.resourceId === '7'), {
        timeout: scaled(15_000),
      })
      .toBe(true)
    const page = await context.newPage()
    await first.close()
    await page.goto(suite.program.startUrl)
    await shellShown(page)
    await goTo(page, '/hjem')
    await expect.poll(() => routeOf(page)).toBe('/hjem')
    // The ticket area is shared with the ticket pages' tests running beside this one: counts, not exact figures. The
    // service is busy with the other files' walks meanwhile; should the area fail instead, its message shows here,
    // at the latest when the page's own wait for the service has run out.
    await expect
      .poll(() => text(page, '[data-testid="new-count"], .support-card .dash-error'), {
        timeout: beyond(SERVICE_REPLY_TIMEOUT_MS, 15_000),
      })
      .toMatch(/^[1-9]\d*$/)
    expect(await text(page, '[data-testid="active-count"]')).toMatch(/^[1-9]\d*$/)
    expect(await page.locator('.ticket-row').count()).toBe(6)
    await expect.poll(() => page.locator('[data-area="name-changes"] li').count()).toBe(4)
    await expect.poll(() => text(page, '[data-area="visits-mine"] li')).toContain(shipName(7))
    expect(await page.locator('[data-area="visits-mine"]').textContent()).not.toContain('Ukjent bruker')
    await shoot(page, 'dashboard-1400.png')
    await page.setViewportSize({ width: 500, height: 900 })
    await shoot(page, 'dashboard-500.png')

    await page.getByRole('link', { name: 'Se alle' }).click()
    await expect.poll(() => page.locator('body').textContent()).toContain('Siden finnes ikke')
    await context.close()
  })

  it.each([
    ['support-tickets', '[data-area="name-changes"] li', '.support-card .dash-error'],
    ['name-changes', '.ticket-row', '[data-area="name-changes"] .dash-error'],
    ['analytics-visits', '.ticket-row', '[data-area="visits-all"] .dash-error'],
  ])('a failing %s area shows its error and leaves the others', async (endpoint, other, errorBox) => {
    const message = 'Tjenesten svarer ikke.'
    const { page, context } =
      endpoint === 'support-tickets'
        ? await suite.openSignedIn({
            shipSettings: {},
            prepare: ({ email }) =>
              scriptTicketFault({ method: 'GET', path: '/support/tickets', status: 500, message, times: 20, email }),
          })
        : await suite.openSignedIn({ shipSettings: { fail: { [endpoint]: message } } })
    await goTo(page, '/hjem')
    await expect.poll(() => text(page, errorBox), { timeout: scaled(20_000) }).toBe(message)
    await expect.poll(() => page.locator(other).count()).toBeGreaterThan(0)
    await context.close()
  })
})
