// Keyboard and screen-reader checks against the program in serve mode and the stand-in: the accessibility checker
// axe-core over every page, the signed-out sign-in page and the open picture viewers and user editor, in a 1400 px
// window; and every overlay walked by keyboard (the focus moves in, stays in, and returns to the control that opened
// it; Escape closes every time).
import { readdirSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { buildDir, projectRoot } from '../support/program'
import { activePanel, routeOf } from '../support/session'
import { DEFAULT_API_PORT, control, createTicket, createUser, serviceToken, type TestUser } from '../support/standin'
import { seriousFindings, type KnownFinding } from '../support/axe'
import { signedInPages } from '../support/pages'
import { tabSweep } from '../support/tabSweep'
import { samplePhoto } from '../standin/areas/shipMedia'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
const SHIP = 2

/** Findings on colours that the design itself prescribes, each with its reason; kept as they are. */
const KNOWN: KnownFinding[] = [
  {
    rule: 'color-contrast',
    selector: '.file-icon',
    reason: "a file's kind label is drawn in that kind's accent colour of the theme (red for PDF)",
  },
  {
    rule: 'color-contrast',
    selector: '.status-button.status-parts',
    reason: "each status button's label is drawn in its status's own colour (violet for «Venter på deler»)",
  },
  { rule: 'color-contrast', selector: '.end-button.resolve', reason: '«Løst» is drawn in the green set for it' },
  {
    rule: 'color-contrast',
    selector: '.avatar.teal',
    reason: "a contact's initials are drawn in the teal set for them",
  },
  {
    rule: 'color-contrast',
    selector: '.board-row .cell-priority, .board-row .unassigned, .board-row .status-badge, .board-row .system-pill',
    reason:
      "the ticket board draws a row's priority, product, status and «Ikke tildelt» in the colours set for them, " +
      'on the row tints set for unread changes and the pointer',
  },
  {
    rule: 'color-contrast',
    selector: '.badge.success',
    reason: "«Godkjent» is drawn in the theme's success colour, also on the chosen row's tint",
  },
]

/** Every page of the route tables, with sample ids where a route takes one; the sign-in page is checked signed out. */
const pages = (ticket: number) => ['/', '/registrer', '/support/new/', ...signedInPages({ ship: SHIP, ticket })]

const go = (page: Page, route: string) => page.evaluate((r) => (location.hash = `#${r}`), route)

/**
 * Waits until the page in front has drawn its heading and shows no loading ring (a page that never does is left to
 * the checker, which names a missing heading).
 */
async function settled(page: Page): Promise<void> {
  const panel = page.locator('main')
  await panel
    .locator('h1')
    .first()
    .waitFor({ timeout: scaled(10_000) })
    .catch(() => undefined)
  await expect
    .poll(() => panel.locator('.spinner').count(), { timeout: scaled(5_000) })
    .toBe(0)
    .catch(() => undefined)
  await page.waitForTimeout(300)
}

/** A ticket of the user's with one picture in its thread; its id. */
async function ticketWithPicture(user: TestUser): Promise<number> {
  const id = await createTicket(user.email, { short_comment: 'Lekkasje i styremaskin', ship_id: SHIP })
  const form = new FormData()
  form.append('image', new Blob([new Uint8Array(samplePhoto(7, 4_000))], { type: 'image/png' }), 'lekkasje.png')
  const reply = await fetch(`http://127.0.0.1:${DEFAULT_API_PORT}/api/v3/support/tickets/${id}/images`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${await serviceToken(user)}` },
    body: form,
  })
  expect(reply.ok).toBe(true)
  return id
}

/** The three open states: each opens on its page and is checked while open. */
const OPEN_STATES: [name: string, route: (ticket: number) => string, open: (page: Page) => Promise<void>][] = [
  [
    'the ship picture viewer',
    () => `/sok/skip/${SHIP}`,
    (page) => activePanel(page).locator('.gallery-tile .tile-open').first().click(),
  ],
  [
    'the ticket picture viewer',
    (ticket) => `/support/${ticket}`,
    (page) => activePanel(page).locator('.pictures-card .grid button').first().click(),
  ],
  [
    'the user editor',
    () => '/admin/users',
    (page) =>
      activePanel(page)
        .getByRole('button', { name: /^Rediger / })
        .first()
        .click(),
  ],
]

/** The paths of every route table of the page (each feature's routes.ts and the shell's); an alias shows the same page. */
function routeTablePaths(): string[] {
  const source = path.join(projectRoot, 'web', 'src')
  return readdirSync(source, { recursive: true, encoding: 'utf8' })
    .filter((file) => path.basename(file) === 'routes.ts')
    .flatMap((file) => [...readFileSync(path.join(source, file), 'utf8').matchAll(/\bpath: '([^']*)'/g)])
    .map((match) => match[1]!)
}

/** A route path as a pattern over concrete paths: ":name" one segment, "/:name?" an optional one. */
const routePattern = (route: string) =>
  new RegExp(`^${route.replace(/\/:\w+\?/g, '(/[^/]+)?').replace(/:\w+/g, '[^/]+')}/?$`, 'i')

describe('the accessibility checker', () => {
  it('is given a page of every route', () => {
    const checked = ['/login', ...pages(1)]
    const paths = routeTablePaths().filter((route) => !route.includes('(.*)'))
    expect(paths.length).toBeGreaterThan(40)
    expect(paths.filter((route) => !checked.some((page) => routePattern(route).test(page)))).toEqual([])
  })

  it(
    'finds nothing critical or serious on any page, open viewer or editor, signed in or out',
    async () => {
      const admin = await createUser({ admin: true })
      await control('/ship-media', { shipId: SHIP, pictures: { ship: 3, bytes: 8_000 } })
      const ticket = await ticketWithPicture(admin)
      const found = new Map<string, string[]>()
      const record = (where: string, lines: string[]) => {
        for (const line of lines) found.set(line, [...(found.get(line) ?? []), where])
      }

      const signedOut = await suite.browser.newContext({ viewport: { width: 1400, height: 900 } })
      const loginPage = await signedOut.newPage()
      await loginPage.goto(suite.program.startUrl)
      await expect.poll(() => routeOf(loginPage)).toMatch(/^\/login/)
      await loginPage.locator('.login-view').waitFor()
      record('/login', await seriousFindings(loginPage, KNOWN))
      await signedOut.close()

      const { context, page } = await suite.openSignedIn({ user: admin })
      for (const route of pages(ticket)) {
        await go(page, route)
        await settled(page)
        record(route, await seriousFindings(page, KNOWN))
      }
      for (const [name, route, open] of OPEN_STATES) {
        await go(page, route(ticket))
        await settled(page)
        await open(page)
        await page
          .locator('[role="dialog"], .editor')
          .first()
          .waitFor({ timeout: scaled(15_000) })
        await page.waitForTimeout(300)
        record(name, await seriousFindings(page, KNOWN))
        await page.keyboard.press('Escape')
      }
      await context.close()

      // The whole list goes to a file; the failure names each rule once with a few of its elements.
      const lines = [...found].map(([line, where]) => `${line}\n    on ${where.join(', ')}`)
      writeFileSync(path.join(buildDir, 'axe-findings.txt'), lines.join('\n'))
      const byRule = new Map<string, string[]>()
      for (const line of found.keys()) {
        const rule = line.slice(0, line.indexOf(' '))
        byRule.set(rule, [...(byRule.get(rule) ?? []), line.slice(0, line.indexOf(':'))])
      }
      expect([...byRule].map(([rule, all]) => `${rule}: ${all.length} × ${all.slice(0, 3).join(' | ')}`)).toEqual([])
    },
    scaled(240_000),
  )
})

/** Whether the focus is inside the element `selector` names. */
const focusIn = (page: Page, selector: string) =>
  page.evaluate((s) => document.activeElement?.closest(s) != null, selector)

/**
 * Whether the rest of the window is out of reach while the overlay `selector` names is open: every visible link,
 * button and field outside it refuses the focus.
 */
const restOutOfReach = (page: Page, selector: string) =>
  page.evaluate((s) => {
    const overlay = document.querySelector(s)!
    const outside = Array.from(document.querySelectorAll<HTMLElement>('a[href], button, input, select, textarea'))
    return outside
      .filter((element) => !overlay.contains(element) && element.getClientRects().length > 0)
      .every((element) => {
        element.focus()
        return overlay.contains(document.activeElement)
      })
  }, selector)

describe('the overlays by keyboard', () => {
  interface Overlay {
    route: (ticket: number) => string
    /** The control that opens it, in the page in front ("body …": anywhere, for the frame's own and a menu's). */
    opener: string
    overlay: string
    /** The key that opens it on its focused control (Enter unless told). */
    key?: string
    /** Once, on the page before the first opening. */
    setUp?: (page: Page) => Promise<void>
    /** Before each opening: what leads to the opener (a menu). */
    lead?: (page: Page) => Promise<void>
    /** Where the focus goes back to when the opener itself is gone with its menu. */
    returnsTo?: string
  }
  const marker = '.zelmo-ship-marker'
  const markersDrawn = (page: Page) =>
    expect.poll(() => activePanel(page).locator(marker).count(), { timeout: scaled(30_000) }).toBeGreaterThan(0)
  /** The ship menu, opened from the keyboard on the first arrow. */
  const shipMenu = async (page: Page) => {
    await activePanel(page).locator(marker).first().focus()
    await page.keyboard.press('Shift+F10')
    await page.locator('.ship-menu').waitFor({ timeout: scaled(5_000) })
  }
  /**
   * Each overlay: opened by its key on its opener, it must take the focus, keep it while Tab and Shift+Tab walk
   * around, leave the rest of the window out of reach, close on Escape and give the focus back to its opener.
   */
  const OVERLAYS: [name: string, Overlay][] = [
    [
      'the ship picture viewer',
      { route: () => `/sok/skip/${SHIP}`, opener: '.gallery-tile .tile-open', overlay: '.lightbox' },
    ],
    [
      'the ticket picture viewer',
      { route: (ticket) => `/support/${ticket}`, opener: '.pictures-card .grid button', overlay: '.lightbox' },
    ],
    [
      'the valve-block drawing',
      {
        route: () => '/dokumenter/zelmo-produkter/winch/hl60-ventilblokk',
        opener: 'button[title="Åpne tegningen i full størrelse"]',
        overlay: '.valve-lightbox',
      },
    ],
    ['the GNSS screenshot', { route: () => '/service/gps/', opener: '.gps-fullscreen', overlay: '[role="dialog"]' }],
    [
      'the lexicon in full screen',
      { route: () => '/service/leksikon', opener: 'button[title="Fullskjerm"]', overlay: '.lx-fullscreen' },
    ],
    ['the ship chooser', { route: () => '/support/new/', opener: '.choose-ship', overlay: '.chooser' }],
    ['the assignee chooser', { route: () => '/support/new/', opener: '.assignee-button', overlay: '.chooser' }],
    [
      'the upload form',
      { route: () => '/dokumenter/hr', opener: 'button:text-is("Last opp fil")', overlay: '.form-dialog' },
    ],
    ['the version dialog', { route: () => '/hjem', opener: 'body .version-open', overlay: '[role="dialog"]' }],
    [
      'the 3D viewer in full screen',
      {
        route: () => '/dokumenter/zelmo-produkter/winch/hl40-clutch',
        opener: '.model-toolbar-actions button[aria-expanded]',
        overlay: '.model-viewer.is-expanded',
      },
    ],
    [
      'the VNC viewer in full screen',
      {
        route: () => '/tools/vnc',
        opener: '.vnc-toolbar button:text-is("Fullskjerm")',
        overlay: '.vnc-viewer:fullscreen',
      },
    ],
    [
      "the fleet map's 24-hour question",
      {
        route: () => '/kart',
        setUp: async (page) => {
          await markersDrawn(page)
          await activePanel(page).getByRole('switch', { name: 'Vis alle skip' }).check()
        },
        opener: '.fleet-filter input',
        key: 'Space',
        overlay: '.fleet-dialog',
      },
    ],
    [
      "the fleet map's ship menu",
      { route: () => '/kart', setUp: markersDrawn, opener: marker, key: 'Shift+F10', overlay: '.ship-menu' },
    ],
    [
      "the fleet map's position form",
      {
        route: () => '/kart',
        setUp: markersDrawn,
        lead: shipMenu,
        opener: 'body .ship-menu-item:text-is("Oppdater posisjon")',
        overlay: '.form-dialog',
        returnsTo: marker,
      },
    ],
    [
      "the network monitor's host dialog",
      {
        route: () => '/tools/network-scanner',
        opener: 'button[aria-label="Vis detaljer og PLC-variabler for 192.168.250.10"]',
        overlay: 'dialog.host-dialog',
      },
    ],
    [
      "the autotune analysis' preview",
      {
        route: () => '/tools/fq-autotune',
        setUp: (page) => activePanel(page).getByRole('button', { name: 'Vis demo' }).click(),
        opener: 'button:text-is("Klargjør analyse")',
        overlay: 'dialog.fq-preview',
      },
    ],
  ]

  it.each(OVERLAYS)(
    '%s takes the focus, keeps it while open, closes on Escape and gives it back',
    async (_name, { route, opener, overlay, key = 'Enter', setUp, lead, returnsTo }) => {
      const user = await createUser({ admin: true })
      await control('/ship-media', { shipId: SHIP, pictures: { ship: 3, bytes: 8_000 } })
      const ticket = await ticketWithPicture(user)
      const { context, page } = await suite.openSignedIn({ user })
      await go(page, route(ticket))
      await settled(page)
      await setUp?.(page)
      const inPage = (selector: string) =>
        selector.startsWith('body ') ? page.locator(selector).first() : activePanel(page).locator(selector).first()
      const back = inPage(returnsTo ?? opener)
      // Twice: Escape closes every time, also after the focus has walked around inside.
      for (let round = 0; round < 2; round++) {
        await lead?.(page)
        await inPage(opener).focus()
        await page.keyboard.press(key)
        const shown = page.locator(overlay).first()
        await shown.waitFor({ timeout: scaled(15_000) })
        await expect.poll(() => focusIn(page, overlay)).toBe(true)
        for (const press of ['Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
          await page.keyboard.press(press)
          expect(await focusIn(page, overlay), `after ${press}`).toBe(true)
        }
        expect(await restOutOfReach(page, overlay)).toBe(true)
        await page.keyboard.press('Escape')
        await expect.poll(() => shown.count()).toBe(0)
        await expect.poll(() => back.evaluate((el) => el === document.activeElement)).toBe(true)
        expect(await page.evaluate(() => document.querySelector('[inert]:not([role="tabpanel"])'))).toBeNull()
      }
      await context.close()
    },
  )

  it('the notice of a tab the program cannot trust holds the focus, and nothing behind it takes any', async () => {
    const context = await suite.browser.newContext({ viewport: { width: 1400, height: 900 } })
    const page = await context.newPage()
    await page.goto(`${suite.program.origin}/`)
    const notice = '[role="alertdialog"]'
    await page.locator(notice).waitFor({ timeout: scaled(15_000) })
    await expect.poll(() => focusIn(page, notice)).toBe(true)
    for (const press of ['Tab', 'Tab', 'Shift+Tab']) {
      await page.keyboard.press(press)
      expect(await focusIn(page, notice), `after ${press}`).toBe(true)
    }
    expect(await restOutOfReach(page, notice)).toBe(true)
    await context.close()
  })
})

describe('every page by Tab alone', () => {
  it(
    'reaches every visible control in document order, each seen and with a focus indicator',
    async () => {
      const user = await createUser({ admin: true })
      await control('/ship-media', { shipId: SHIP, pictures: { ship: 3, bytes: 8_000 } })
      const ticket = await ticketWithPicture(user)
      const { context, page } = await suite.openSignedIn({ user })
      const found: Record<string, string[]> = {}
      for (const route of signedInPages({ ship: SHIP, ticket })) {
        await go(page, route)
        await settled(page)
        const faults = await tabSweep(page)
        if (faults.length > 0) found[route] = faults
      }
      await context.close()
      expect(found).toEqual({})
    },
    scaled(600_000),
  )
})
