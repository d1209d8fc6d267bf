// The long lists that render only the rows near the screen: the ticket board and the document library. A row
// scrolled into view is there and visible (the last one wholly, at the end of its box), counts and group headings
// tell the whole list, the "changed" mark holds on every row shown, and the keyboard walks the rows in order past
// the rendered part and opens the focused one, which stays in the page while scrolled away.
import { randomUUID } from 'node:crypto'
import { describe, expect, it, vi } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { activePanel } from '../support/session'
import { createTicket, createUser, setFilesBehaviour, type TestUser } from '../support/standin'
import { atEnd, tabThrough, throttledAsAsked } from '../support/windowed'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
// Long walks through long lists, on a machine that may be busy (or throttled, below): room for both.
vi.setConfig({ testTimeout: scaled(240_000), expect: { poll: { timeout: scaled(30_000) } } })

async function openAs(user: TestUser, hash: string): Promise<Page> {
  const { page } = await suite.openSignedIn({ user, beforeLoad: throttledAsAsked })
  await page.evaluate((to) => (location.hash = to), hash)
  return page
}

/** Scrolls the element's nearest scrolling box (the tab page, or the element itself) to its end. */
const scrollToEnd = (element: Locator) =>
  element.evaluate((el) => {
    let box: Element | null = el
    while (box && !(getComputedStyle(box).overflowY === 'auto' && box.scrollHeight > box.clientHeight))
      box = box.parentElement
    box!.scrollTop = box!.scrollHeight
  })

describe('the ticket board with many tickets', () => {
  it('shows counts and groups of the whole list, the rows scrolled to, and walks and opens rows by keyboard', async () => {
    const user = await createUser()
    const other = await createUser()
    const marker = `Vindu-${randomUUID().slice(0, 6)}`
    const count = 240
    // Archived, so no open list of another test sees them; every fifth by another user counts as changed.
    for (let n = 1; n <= count; n++)
      await createTicket(n % 5 === 0 ? other.email : user.email, {
        short_comment: `${marker} sak ${n}`,
        status: n % 2 ? 'RESOLVED' : 'CLOSED',
        ship_id: n % 3 === 0 ? 12 : 14,
      })
    const page = await openAs(user, '#/support')
    const panel = activePanel(page)
    await panel.getByRole('button', { name: /^Arkiv / }).click({ timeout: scaled(15_000) })
    await panel.getByLabel('Søk i saker og fartøy').fill(marker)
    await expect.poll(() => panel.locator('.board-results [aria-live]').textContent()).toMatch(`${count} av `)

    // One group: the count and the table's row count are the whole list's; only a screenful or two is rendered.
    expect(await panel.locator('.board-group-count').allTextContents()).toEqual([String(count)])
    expect(await panel.locator('.board-table').getAttribute('aria-rowcount')).toBe(String(count + 1))
    const rendered = await panel.locator('.board-row').count()
    expect(rendered).toBeGreaterThan(10)
    expect(rendered).toBeLessThan(80)

    const changedMarks = () =>
      panel.locator('.board-row').evaluateAll((rows) =>
        rows.map((row) => {
          const n = Number(row.querySelector('.ticket-subject')!.textContent!.split(' ').pop())
          return (n % 5 === 0) === row.classList.contains('unread')
        }),
      )
    expect(await changedMarks()).not.toContain(false)

    // Scrolled to the end, the last row is there and on screen, and the marks still hold.
    await atEnd(panel.locator('.board-table'), `.board-row[aria-rowindex="${count + 1}"]`)
    expect(await changedMarks()).not.toContain(false)

    // Grouped by ship: both headings with their counts; the second group's last row comes into view at the end.
    await panel.getByLabel('Grupper etter').selectOption('ship')
    await page.evaluate(() => document.querySelector('.workspace-tab-page:not([hidden])')!.scrollTo(0, 0))
    await expect.poll(() => panel.locator('.board-group h2').first().textContent()).toBe('Havørn')
    expect(await panel.locator('.board-group-count').first().textContent()).toBe('80')
    const lastGroup = panel.locator('.board-group').last()
    await atEnd(panel.locator('.board-groups'), '.board-row[aria-rowindex="161"]')
    expect(await lastGroup.locator('h2').textContent()).toBe('Polarlys')
    expect(await lastGroup.locator('.board-group-count').textContent()).toBe('160')

    // The keyboard walks 45 rows in order (well past the first rendered part), then Enter opens the focused one.
    await panel.getByLabel('Grupper etter').selectOption('none')
    await page.evaluate(() => document.querySelector('.workspace-tab-page:not([hidden])')!.scrollTo(0, 0))
    // The window follows the scroll at the next frame: wait for the first row before focusing it.
    await expect.poll(() => panel.locator('.board-row').first().getAttribute('aria-rowindex')).toBe('2')
    await panel.locator('.board-row').first().focus()
    const walked = await tabThrough(page, '.board-row', 45, 'aria-rowindex')
    expect(walked).toEqual(Array.from({ length: 45 }, (_, i) => String(i + 3)))
    const href = await page.evaluate(() => document.activeElement!.querySelector('a')!.getAttribute('href')!)
    // Scrolled far away, the focused row stays in the page and keeps the focus.
    await scrollToEnd(panel.locator('.board-table'))
    await expect.poll(() => panel.locator(`.board-row[aria-rowindex="${count + 1}"]`).count()).toBe(1)
    expect(await page.evaluate(() => document.activeElement!.getAttribute('aria-rowindex'))).toBe('47')
    await page.keyboard.press('Enter')
    await expect.poll(() => page.evaluate(() => location.hash)).toBe(href)
    await page.context().close()
  })
})

describe('the document library with many files', () => {
  it('shows the file scrolled to, selects it, and walks the files in order by keyboard', async () => {
    const user = await createUser()
    const more = 400
    await setFilesBehaviour(user.email, { moreRows: more })
    const page = await openAs(user, '#/dokumenter/hr')
    await expect.poll(() => page.locator('.file-row').count()).toBeGreaterThan(5)
    expect(Number((await page.locator('.file-count').textContent())!.split(' ')[0])).toBeGreaterThan(more)
    expect(await page.locator('.file-row').count()).toBeLessThan(60)

    await atEnd(page.locator('.file-rows-inner'), '.file-row', `Loggfil ${more}`)
    const lastRow = page.locator('.file-row', { hasText: `Loggfil ${more}` })
    await lastRow.click()
    await expect.poll(() => lastRow.getAttribute('aria-current')).toBe('true')
    await expect.poll(() => page.locator('.preview-title h2').textContent()).toBe(`Loggfil ${more}`)

    await page.locator('.search-field').fill('loggfil')
    await expect.poll(() => page.locator('.file-count').textContent()).toBe(`${more} filer`)
    await page.locator('.file-rows').evaluate((el) => el.scrollTo(0, 0))
    await expect.poll(() => page.locator('.file-row .file-name').first().textContent()).toBe('Loggfil 1')
    await page.locator('.file-row').first().focus()
    const walked = await tabThrough(page, '.file-row', 40, '.file-name')
    expect(walked).toEqual(Array.from({ length: 40 }, (_, i) => `Loggfil ${i + 2}`))

    // A jump to the middle shows the rows there; the focused row stays in the page, keeps the focus and opens.
    const focusedName = () => page.evaluate(() => document.activeElement?.querySelector('.file-name')?.textContent)
    const rowAtMiddle = () =>
      page.locator('.file-rows').evaluate((box) => {
        const view = box.getBoundingClientRect()
        const row = document.elementFromPoint(view.left + 80, (view.top + view.bottom) / 2)?.closest('.file-row')
        return row?.querySelector('.file-name')?.textContent ?? null
      })
    await page.locator('.file-rows').evaluate((box) => (box.scrollTop = box.scrollHeight / 2 - box.clientHeight / 2))
    await expect.poll(rowAtMiddle).toMatch(/^Loggfil (19\d|20\d)$/)
    await expect.poll(focusedName).toBe('Loggfil 41')
    await atEnd(page.locator('.file-rows-inner'), '.file-row', `Loggfil ${more}`)
    await expect.poll(focusedName).toBe('Loggfil 41')
    await page.keyboard.press('Enter')
    await expect.poll(() => page.locator('.preview-title h2').textContent()).toBe('Loggfil 41')
    await page.context().close()
  })
})
