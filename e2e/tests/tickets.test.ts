// The ticket board and the ticket page against the program in serve mode and the stand-in's ticket resource: the
// board searches, groups and keeps its choices over a reload; a ticket opens in its own tab; status, system and
// assignee changes reach the activity log; a refused change rolls back; resolve and reopen; another user's
// description edit survives a resolve; the board shows the change on return; a blank title sends nothing.
import { randomUUID } from 'node:crypto'
import { describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { activePanel, tabTitles } from '../support/session'
import { screenshot } from '../support/screenshot'
import { control, createTicket, createUser, scriptTicketFault, ticketChangesOf } from '../support/standin'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

const resultsLine = (page: Page) => activePanel(page).locator('.board-results [aria-live]').textContent()
const cardOf = (panel: Locator, heading: string) =>
  panel.locator('.card', { has: panel.page().locator('h2', { hasText: new RegExp(`^${heading}$`) }) })
const activityLines = (page: Page) => activePanel(page).locator('.activity li p').allTextContents()

async function openBoard(page: Page): Promise<void> {
  await page.evaluate(() => (location.hash = '#/support'))
  await expect.poll(() => activePanel(page).locator('.board-results').count(), { timeout: scaled(15_000) }).toBe(1)
}

async function search(page: Page, text: string): Promise<void> {
  await activePanel(page).getByLabel('Søk i saker og fartøy').fill(text)
}

describe('the ticket board', () => {
  it('searches, groups, keeps its choices over a reload, and opens a ticket in its own tab', async () => {
    const user = await createUser()
    const marker = `Ror-${randomUUID().slice(0, 6)}`
    const first = await createTicket(user.email, { short_comment: `${marker} svarer tregt`, ship_id: 12 })
    await createTicket(user.email, { short_comment: `${marker} lekker olje`, ship_id: 14, status: 'IN_PROGRESS' })
    await createTicket(user.email, { short_comment: `${marker} løst sak`, ship_id: 12, status: 'RESOLVED' })
    const { page } = await suite.openSignedIn({ user })
    await openBoard(page)

    await search(page, `  ${marker.toUpperCase()} `)
    await expect.poll(() => resultsLine(page)).toMatch(/^2 av \d+ saker$/)
    await activePanel(page).getByLabel('Grupper etter').selectOption('ship')
    await expect
      .poll(() => activePanel(page).locator('.board-group h2').allTextContents())
      .toEqual(['Havørn', 'Polarlys'])
    // Letters are not folded: "o" finds no "ø".
    await search(page, `${marker} lekker olje`)
    await expect.poll(() => resultsLine(page)).toMatch(/^1 av/)
    await search(page, 'havorn')
    await expect.poll(() => resultsLine(page)).toMatch(/^0 av/)
    await expect
      .poll(() => activePanel(page).locator('.board-empty h2').textContent())
      .toBe('Ingen saker matcher filtrene')
    await search(page, marker)
    await activePanel(page)
      .getByRole('button', { name: /^Arkiv / })
      .click()
    await expect.poll(() => resultsLine(page)).toMatch(/^1 av/)

    await page.reload()
    await expect.poll(() => resultsLine(page), { timeout: scaled(15_000) }).toMatch(/^1 av/)
    expect(await activePanel(page).getByLabel('Søk i saker og fartøy').inputValue()).toBe(marker)
    expect(await activePanel(page).getByLabel('Grupper etter').inputValue()).toBe('ship')
    expect(
      await activePanel(page)
        .getByRole('button', { name: /^Arkiv / })
        .getAttribute('aria-pressed'),
    ).toBe('true')

    // Back to the open tab; the keyboard opens a row.
    await activePanel(page)
      .getByRole('button', { name: /^Åpne \d/ })
      .click()
    await activePanel(page).getByLabel('Grupper etter').selectOption('none')
    const row = activePanel(page).getByRole('row', { name: `Åpne ticket T-${String(first).padStart(5, '0')}` })
    await row.focus()
    await page.keyboard.press('Enter')
    await expect.poll(() => tabTitles(page)).toContain(`T-${String(first).padStart(5, '0')} · ${marker} svarer tregt`)
    expect(new URL(page.url()).hash).toBe(`#/support/${first}`)
    await page.context().close()
  })
})

describe('the ticket page', () => {
  it('changes status, system and assignee into the activity log, and rolls back a refused status', async () => {
    const user = await createUser()
    const id = await createTicket(user.email, { short_comment: 'Vinsj slipper ikke', ship_id: 12 })
    const { page } = await suite.openSignedIn({ user })
    await page.evaluate((ticket) => (location.hash = `#/support/${ticket}`), id)
    const panel = activePanel(page)
    await expect.poll(() => panel.locator('.status-pill').textContent(), { timeout: scaled(15_000) }).toContain('Åpen')
    expect(await panel.locator('.systems .tag').allTextContents()).toEqual(['Thruster', 'Styremaskin'])

    await panel.locator('.status-button', { hasText: 'Venter på deler' }).click()
    await expect
      .poll(() => activityLines(page))
      .toContainEqual(expect.stringContaining('endret status fra OPEN til WAITING_PARTS'))
    await panel.locator('.system-pill', { hasText: 'Vinsj' }).click()
    await expect.poll(() => activityLines(page)).toContainEqual(expect.stringContaining('endret system til Vinsj'))
    await panel.locator('.assignee-button').click()
    await panel.getByPlaceholder('Søk etter bruker…').fill('  KARI H ')
    await panel.locator('.menu-row', { hasText: 'Kari Hansen' }).click()
    await expect
      .poll(() => activityLines(page))
      .toContainEqual(expect.stringContaining('endret ansvarlig til Kari Hansen'))
    expect(await panel.locator('.assignee-button strong').textContent()).toBe('Kari Hansen')

    await scriptTicketFault({
      method: 'PATCH',
      path: `/support/tickets/${id}`,
      status: 409,
      message: 'Saken er låst av en annen.',
      delayMs: 600,
    })
    await panel.locator('.status-button', { hasText: 'Pågår' }).click()
    await expect.poll(() => panel.locator('.status-pill').textContent()).toContain('Pågår')
    await expect.poll(() => panel.locator('.ticket-error').textContent()).toContain('Saken er låst av en annen.')
    expect(await panel.locator('.status-pill').textContent()).toContain('Venter på deler')
    expect(await panel.locator('.status-button.active').textContent()).toContain('Venter på deler')
    await page.context().close()
  })

  it("resolves without overwriting another user's edit, reopens, and the board shows it on return", async () => {
    const owner = await createUser()
    const other = await createUser()
    const marker = `Kran-${randomUUID().slice(0, 6)}`
    const id = await createTicket(owner.email, { short_comment: `${marker} stopper`, summary: 'Første tekst' })
    const { page } = await suite.openSignedIn({ user: other })
    await openBoard(page)
    await search(page, marker)
    await expect.poll(() => resultsLine(page)).toMatch(/^1 av/)
    await activePanel(page).locator('.ticket-subject', { hasText: marker }).click()
    const panel = activePanel(page)
    await expect.poll(() => panel.locator('.status-pill').textContent(), { timeout: scaled(15_000) }).toContain('Åpen')
    // Not the creator: no description editor.
    expect(await panel.getByRole('button', { name: 'Rediger' }).count()).toBe(0)

    // The creator changes the description while this page has the old one.
    await control('/tickets/change', { id, email: owner.email, changes: { summary: 'Skrevet av eieren' } })
    await panel.getByRole('button', { name: /Løst$/ }).click()
    await panel.getByLabel('Løsning').fill('Byttet hydraulikkslange.')
    await panel.getByRole('button', { name: 'Marker som løst' }).click()
    await expect.poll(() => panel.locator('.ended-block strong').textContent()).toBe('Løst')
    expect(await cardOf(panel, 'Løsning').locator('.prewrap').textContent()).toBe('Byttet hydraulikkslange.')
    expect(await cardOf(panel, 'Beskrivelse').locator('.prewrap').textContent()).toBe('Skrevet av eieren')
    const sent = (await ticketChangesOf(other.email)).filter((c) => c.method === 'PATCH')
    expect(sent.at(-1)?.body).toEqual({ status: 'RESOLVED', resolution_summary: 'Byttet hydraulikkslange.' })

    await page.locator('[role="tab"]', { hasText: 'Tickets' }).click()
    await expect.poll(() => resultsLine(page)).toMatch(/^0 av/)
    await activePanel(page)
      .getByRole('button', { name: /^Arkiv / })
      .click()
    await expect.poll(() => activePanel(page).locator('.board-row .status-badge').allTextContents()).toEqual(['Løst'])

    await page.locator('[role="tab"]', { hasText: marker }).click()
    await activePanel(page).getByRole('button', { name: 'Åpne ticket igjen' }).click()
    await expect.poll(() => activePanel(page).locator('.status-pill').textContent()).toContain('Åpen')
    await expect.poll(() => activePanel(page).locator('.card h2', { hasText: 'Løsning' }).count()).toBe(0)
    await expect.poll(async () => (await ticketChangesOf(other.email)).at(-1)?.body).toEqual({ status: 'OPEN' })
    await page.context().close()
  })

  it('a blank Problemstilling shows its text and sends nothing; an id that is no number asks for nothing', async () => {
    const user = await createUser()
    const id = await createTicket(user.email, { short_comment: 'Joystick gir feil utslag' })
    const { page } = await suite.openSignedIn({ user })
    await page.evaluate((ticket) => (location.hash = `#/support/${ticket}`), id)
    const panel = activePanel(page)
    await expect.poll(() => panel.locator('.status-pill').count(), { timeout: scaled(15_000) }).toBe(1)
    await panel.locator('.headline-actions').getByRole('button', { name: 'Rediger' }).click()
    const title = panel.getByLabel('Problemstilling')
    await expect.poll(() => title.evaluate((el) => el === document.activeElement)).toBe(true)
    await title.fill('   ')
    // The save button is disabled; Enter in the field still tries to save.
    await title.press('Enter')
    await expect
      .poll(() => panel.locator('.ticket-error').textContent())
      .toContain('Problemstillingen kan ikke være tom.')
    expect((await ticketChangesOf(user.email)).filter((c) => c.method === 'PATCH')).toEqual([])

    const requests: string[] = []
    page.on('request', (request) => requests.push(request.url()))
    await page.evaluate(() => (location.hash = '#/support/ticket'))
    // No ticket chosen is no failure: the page says so and leads to the board.
    const none = activePanel(page).locator('.ticket-none')
    await expect.poll(() => none.getByRole('heading').textContent()).toBe('Ingen ticket er valgt')
    expect(await activePanel(page).locator('.ticket-error').count()).toBe(0)
    expect(requests.filter((url) => url.includes('/support/tickets'))).toEqual([])
    await none.getByRole('link', { name: 'Til tickettavla' }).click()
    await expect.poll(() => page.evaluate(() => location.hash)).toBe('#/support')
    await page.context().close()
  })
})

describe('how the pages look', () => {
  it('renders the board and a ticket at 1400 and 500 px (screenshots)', async () => {
    const user = await createUser()
    const id = await createTicket(user.email, {
      short_comment: 'Thruster gir alarm',
      ship_id: 14,
      summary: 'Alarm etter en time.',
    })
    for (const width of [1400, 500]) {
      const { page } = await suite.openSignedIn({ user, width })
      const errors: string[] = []
      page.on('pageerror', (e) => errors.push(String(e)))
      await openBoard(page)
      await expect.poll(() => activePanel(page).locator('.board-row').count()).toBeGreaterThan(0)
      await screenshot(page, `tickets-board-${width}.png`)
      await page.evaluate((ticket) => (location.hash = `#/support/${ticket}`), id)
      await expect.poll(() => activePanel(page).locator('.status-pill').count(), { timeout: scaled(15_000) }).toBe(1)
      await screenshot(page, `tickets-page-${width}.png`, { fullPage: true })
      expect(errors).toEqual([])
      await page.context().close()
    }
  })
})
