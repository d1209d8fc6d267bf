// Where the keyboard focus goes, and what a screen reader is told, against the program in serve mode and the
// stand-in: each case does one job by keyboard alone and checks that the focus is on something sensible afterwards
// (never left on the document's body), that a composite control takes its arrow keys, and that a live region was
// in the document before its text came.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { activePanel, goTo, routeOf, signIn, tabTitles } from '../support/session'
import { createTicket, createUser, scriptNextAnswer, type TestUser } from '../support/standin'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

/** A short description of the element in focus: "body", or its tag with its classes and, inside a panel, "@panel". */
const focused = (page: Page) =>
  page.evaluate(() => {
    const element = document.activeElement
    if (!element || element === document.body) return 'body'
    const inPanel = element.closest('[role="tabpanel"]:not([hidden])') ? ' @panel' : ''
    return `${element.tagName.toLowerCase()}${Array.from(element.classList, (c) => `.${c}`).join('')}${inPanel}`
  })

/** Whether the focus is on the page in front: its heading, its panel, or something inside it. */
const focusOnPage = (page: Page) => expect.poll(() => focused(page), { timeout: scaled(15_000) }).toMatch(/@panel$/)

const focusMatches = (page: Page, selector: string) =>
  page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector)

/** Marks the live region `selector` names, so that a later check knows it is still the same element. */
const markRegion = (page: Page, selector: string) =>
  page.locator(selector).evaluate((element) => element.setAttribute('data-marked', ''))

interface FocusCase {
  /** The route opened first (signed in), or none for the sign-in page. */
  route?: string
  run: (page: Page, user: TestUser) => Promise<void>
  signedOut?: boolean
  admin?: boolean
}

const FOCUS_CASES: [name: string, FocusCase][] = [
  [
    'signing in by Enter puts the focus on the first page',
    {
      signedOut: true,
      run: async (page, user) => {
        await page.locator('input[name="username"]').fill(user.email)
        await page.locator('input[name="password"]').fill(user.password)
        await page.keyboard.press('Enter')
        await expect.poll(() => routeOf(page), { timeout: scaled(15_000) }).not.toMatch(/^\/login/)
        await focusOnPage(page)
      },
    },
  ],
  [
    'a ship opened from the search by Enter takes the focus to its page',
    {
      route: '/sok/',
      run: async (page) => {
        const link = activePanel(page).locator('.ship-link').first()
        await link.waitFor({ timeout: scaled(20_000) })
        await link.focus()
        await page.keyboard.press('Enter')
        await expect.poll(() => routeOf(page)).toMatch(/^\/sok\/skip\//)
        await focusOnPage(page)
      },
    },
  ],
  [
    '"+ Ny ticket" by Enter takes the focus to the new form',
    {
      route: '/support',
      run: async (page) => {
        await activePanel(page).getByRole('link', { name: '+ Ny ticket' }).focus()
        await page.keyboard.press('Enter')
        await expect.poll(() => routeOf(page)).toMatch(/^\/support\/new/)
        await focusOnPage(page)
      },
    },
  ],
  [
    '"Publiser" keeps the focus in the update\'s text field',
    {
      run: async (page, user) => {
        const id = await createTicket(user.email, { short_comment: 'Alarm på styremaskin' })
        await goTo(page, `/support/${id}`)
        const field = activePanel(page).getByLabel('Skriv en oppdatering')
        await field.fill('Byttet sikring.')
        await activePanel(page).getByRole('button', { name: 'Publiser' }).focus()
        await page.keyboard.press('Enter')
        await expect.poll(() => activePanel(page).locator('.update').count(), { timeout: scaled(15_000) }).toBe(1)
        expect(await field.evaluate((element) => element === document.activeElement)).toBe(true)
      },
    },
  ],
  [
    '"Synkroniser data" keeps the focus while the sync runs, and its texts come in live regions made before',
    {
      run: async (page) => {
        await markRegion(page, '.sync-block [role="status"]')
        await markRegion(page, '.sync-block [role="alert"]')
        await page.locator('.sync-button').focus()
        await page.keyboard.press('Enter')
        await expect.poll(() => page.locator('.sync-button').getAttribute('aria-disabled')).toBe('true')
        expect(await focusMatches(page, '.sync-button')).toBe(true)
        await expect
          .poll(() => page.locator('.sync-block [role="status"][data-marked]').textContent(), {
            timeout: scaled(60_000),
          })
          .toMatch(/skip og .* posisjoner oppdatert\./)
        expect(await focusMatches(page, '.sync-button')).toBe(true)
        expect(await page.locator('.sync-block [role="alert"][data-marked]').count()).toBe(1)
      },
    },
  ],
  [
    "the map search's suggestions take the arrow keys, and a chosen one leaves the focus in the field",
    {
      route: '/kart',
      run: async (page) => {
        const field = activePanel(page).getByRole('combobox', { name: 'Søk etter skip' })
        await expect
          .poll(() => activePanel(page).locator('.zelmo-ship-marker').count(), { timeout: scaled(30_000) })
          .not.toBe(0)
        await field.fill('a')
        await activePanel(page)
          .getByRole('option')
          .first()
          .waitFor({ timeout: scaled(10_000) })
        await page.keyboard.press('ArrowDown')
        await page.keyboard.press('ArrowDown')
        const marked = activePanel(page).locator('[role="option"][aria-selected="true"]')
        expect(await marked.count()).toBe(1)
        expect(await field.getAttribute('aria-activedescendant')).toBe(await marked.getAttribute('id'))
        // The marked one is drawn plainly: a ring, not only a faint background.
        expect(await marked.evaluate((element) => getComputedStyle(element).boxShadow)).not.toBe('none')
        await page.keyboard.press('Enter')
        await expect.poll(() => field.inputValue()).toBe('')
        expect(await field.evaluate((element) => element === document.activeElement)).toBe(true)
      },
    },
  ],
  [
    'the skip link is the first stop of Tab and takes the focus to the page',
    {
      route: '/tools/',
      run: async (page) => {
        await focusOnPage(page)
        // The first stop of Tab in the document's order, shown where it is once it has the focus.
        const first = await page.evaluate(() => {
          const all = Array.from(
            document.querySelectorAll<HTMLElement>('a[href], button, input, select, textarea, [tabindex]'),
          ).filter((element) => element.tabIndex >= 0 && !element.closest('[hidden], [inert]'))
          return all[0]?.classList.contains('skip-link') ?? false
        })
        expect(first).toBe(true)
        await page.locator('.skip-link').focus()
        await expect.poll(() => focused(page)).toBe('button.skip-link')
        await expect
          .poll(async () => {
            const box = await page.locator('.skip-link').boundingBox()
            return box !== null && box.y >= 0 && box.height > 10
          })
          .toBe(true)
        await page.keyboard.press('Enter')
        await expect.poll(() => focusMatches(page, '[role="tabpanel"]:not([hidden])')).toBe(true)
        await page.keyboard.press('Tab')
        await expect.poll(() => focused(page)).toMatch(/@panel$/)
      },
    },
  ],
  [
    'a tab moves along the strip by Ctrl+Shift+arrow and keeps the focus',
    {
      run: async (page) => {
        for (const link of ['Søk', 'Kart']) await page.locator('.sidebar-link', { hasText: link }).click()
        await expect
          .poll(() => tabTitles(page), { timeout: scaled(15_000) })
          .toEqual(['ZELMO Intern', 'Skipssøk', 'Kart'])
        const kart = page.locator('[role="tab"]', { hasText: 'Kart' })
        await kart.focus()
        await page.keyboard.press('Control+Shift+ArrowLeft')
        await expect.poll(() => tabTitles(page)).toEqual(['ZELMO Intern', 'Kart', 'Skipssøk'])
        await page.keyboard.press('Control+Shift+ArrowLeft')
        await expect.poll(() => tabTitles(page)).toEqual(['Kart', 'ZELMO Intern', 'Skipssøk'])
        expect(await kart.evaluate((element) => element === document.activeElement)).toBe(true)
        // At the end of the strip it stays; the other way it goes back.
        await page.keyboard.press('Control+Shift+ArrowLeft')
        await page.keyboard.press('Control+Shift+ArrowRight')
        await expect.poll(() => tabTitles(page)).toEqual(['ZELMO Intern', 'Kart', 'Skipssøk'])
        expect(await kart.evaluate((element) => element === document.activeElement)).toBe(true)
      },
    },
  ],
  [
    "the fleet map's ship arrows are one stop of Tab, and the arrow keys move between them",
    {
      route: '/kart',
      run: async (page) => {
        const arrows = activePanel(page).locator('.zelmo-ship-marker')
        await expect.poll(() => arrows.count(), { timeout: scaled(30_000) }).toBeGreaterThan(2)
        const stops = activePanel(page).locator('.zelmo-ship-marker[tabindex="0"]')
        await expect.poll(() => stops.count()).toBe(1)
        await stops.focus()
        const names = new Set([await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))])
        for (const key of ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp']) {
          await page.keyboard.press(key)
          expect(await focusMatches(page, '.zelmo-ship-marker')).toBe(true)
          names.add(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')))
        }
        expect(names.size).toBeGreaterThan(1)
        // The arrow used last stays the one stop of Tab.
        expect(await stops.count()).toBe(1)
        expect(await focusMatches(page, '[tabindex="0"]')).toBe(true)
      },
    },
  ],
  [
    "the ticket form's product and priority are radio groups by arrow keys",
    {
      route: '/support/new/',
      run: async (page) => {
        for (const group of ['Velg produkt', 'Velg prioritet']) {
          const radios = activePanel(page).getByRole('radiogroup', { name: group }).getByRole('radio')
          await expect.poll(() => radios.count(), { timeout: scaled(15_000) }).toBeGreaterThan(2)
          const stops = activePanel(page).getByRole('radiogroup', { name: group }).locator('[tabindex="0"]')
          expect(await stops.count()).toBe(1)
          await stops.focus()
          const before = await stops.textContent()
          await page.keyboard.press('ArrowRight')
          const checked = activePanel(page).getByRole('radiogroup', { name: group }).locator('[aria-checked="true"]')
          await expect.poll(() => checked.count()).toBe(1)
          expect(await checked.textContent()).not.toBe(before)
          expect(await checked.evaluate((element) => element === document.activeElement)).toBe(true)
          expect(await stops.evaluate((element) => element.getAttribute('aria-checked'))).toBe('true')
          await page.keyboard.press('End')
          expect(await checked.textContent()).toBe(await radios.last().textContent())
        }
      },
    },
  ],
  [
    "the assistant's answer is read out once it has come in, from a live region made before",
    {
      route: '/tools/zelmo-ai',
      run: async (page, user) => {
        const region = '.ai-chat-card [role="status"]'
        await markRegion(page, region)
        await scriptNextAnswer(user.email, { scenario: 'normal' })
        await activePanel(page).locator('.ai-composer-input').fill('Styremaskinen går tregt')
        await page.keyboard.press('Enter')
        await expect
          .poll(() => page.locator(`${region}[data-marked]`).textContent(), { timeout: scaled(30_000) })
          .toMatch(/^ZELMO AI: Her er et forslag til feilsøking .* Sjekk hydraulikktrykket\./)
      },
    },
  ],
]

describe('the focus by keyboard', () => {
  it.each(FOCUS_CASES)('%s', async (_name, { route, run, signedOut, admin }) => {
    const user = await createUser({ admin })
    if (signedOut) {
      const context = await suite.browser.newContext({ viewport: { width: 1400, height: 900 } })
      const page = await context.newPage()
      try {
        await page.goto(suite.program.startUrl)
        await expect
          .poll(() => page.locator('input[name="username"]').isEnabled(), { timeout: scaled(15_000) })
          .toBe(true)
        await run(page, user)
      } finally {
        await context.close()
      }
      return
    }
    const context = await suite.browser.newContext({ viewport: { width: 1400, height: 900 } })
    const page = await context.newPage()
    const errors: string[] = []
    page.on('pageerror', (error) => errors.push(String(error)))
    try {
      await page.goto(suite.program.startUrl)
      await signIn(page, user)
      if (route) await goTo(page, route)
      await run(page, user)
      expect(errors).toEqual([])
    } finally {
      await context.close()
    }
  })
})
