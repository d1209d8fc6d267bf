// Keyboard and screen-reader checks against the program in serve mode and the stand-in: the accessibility checker
// axe-core over every page, the signed-out sign-in page and every open dialog, menu, list and editor, in a 1400 px
// and a 500 px window; and every overlay walked by keyboard (the focus moves in, stays in, and returns to the control
// that opened it; Escape closes every time).
import { readdirSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { buildDir, projectRoot } from '../support/program'
import { activePanel, openRoute, routeOf } from '../support/session'
import { DEFAULT_API_PORT, control, createTicket, createUser, serviceToken, type TestUser } from '../support/standin'
import { seriousFindings, type KnownFinding } from '../support/axe'
import { signedInPages } from '../support/pages'
import { tabSweep } from '../support/tabSweep'
import { samplePhoto } from '../standin/areas/shipMedia'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
const SHIP = 2

/**
 * Findings on colours that the design itself prescribes, each with the colours it sets; kept as they are. Every other
 * colour, and every tint behind these, must pass.
 */
const KNOWN: KnownFinding[] = [
  {
    rule: 'color-contrast',
    selector: '.io-model-code',
    reason: "an input module's model code on the I/O overview is drawn in its direction's model colour #b15302",
  },
  {
    rule: 'color-contrast',
    selector: '.file-icon',
    reason: "a file's kind label is drawn in that kind's accent colour: «PDF» in the theme's destructive red",
  },
  {
    rule: 'color-contrast',
    selector: '.status-button.status-parts',
    reason: '«Venter på deler» is drawn in its status colour hsl(270 72% 62%), the current one on a 12 % tint of it',
  },
  {
    rule: 'color-contrast',
    selector: '.end-button.resolve',
    reason: '«Løst» is drawn in #239f57 on #27b06012',
  },
  {
    rule: 'color-contrast',
    selector: '.avatar.teal',
    reason: "a contact's initials are drawn in #159bac on #1abbd11f",
  },
  {
    rule: 'color-contrast',
    selector: '.board-row .cell-priority, .board-row .unassigned, .board-row .status-badge, .board-row .system-pill',
    reason:
      "the ticket board draws a row's priority in its priority colour, the product in its own colour on a 9 % tint " +
      "of it, the status in its status colour and «Ikke tildelt» in the theme's destructive red, each on the row's " +
      'highlight for unread changes (the theme colour --primary at 5.5 %)',
  },
  {
    rule: 'color-contrast',
    selector: '.badge.success',
    reason: "«Godkjent» is drawn in the theme's success colour hsl(142 76% 36%), also on the chosen row's tint",
  },
]

/** Every page of the route tables, with sample ids where a route takes one; the sign-in page is checked signed out. */
const pages = (ticket: number) => ['/', '/registrer', '/support/new/', ...signedInPages({ ship: SHIP, ticket })]

const go = openRoute

/**
 * Waits until the page in front has drawn its heading and shows no loading ring (a page that never does is left to
 * the checker, which names a missing heading).
 */
async function settled(page: Page): Promise<void> {
  // The pointer off the page: a row it rests on shows its hover tint, which is not the page's own colours.
  await page.mouse.move(0, 0)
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
  /** An editor that is no dialog: it stays open until its own buttons close it. */
  staysOpen?: boolean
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

/**
 * More open states for the checker alone: the user editor, the list of all tabs, the assignee menu and the map
 * search's suggestions.
 */
const CHECKED_STATES: [name: string, Overlay][] = [
  // The 24-hour question leaves the map showing all ships on one canvas, without arrows: it comes last.
  ...OVERLAYS.filter(([name]) => !name.includes('24-hour')),
  [
    'the user editor',
    { route: () => '/admin/users', opener: 'button[aria-label^="Rediger "]', overlay: '.editor', staysOpen: true },
  ],
  [
    'the list of all tabs',
    { route: () => '/hjem', opener: 'body .workspace-tab-list-toggle', overlay: '#workspace-open-tabs' },
  ],
  [
    'the assignee menu',
    { route: (ticket) => `/support/${ticket}`, opener: '.assignee-button', overlay: '.assignee-menu' },
  ],
  [
    "the map search's suggestions",
    {
      route: () => '/kart',
      setUp: markersDrawn,
      opener: '.map-search-input',
      lead: (page) => activePanel(page).locator('.map-search-input').fill('a'),
      key: 'ArrowDown',
      overlay: '.map-search-list:visible',
    },
  ],
  ...OVERLAYS.filter(([name]) => name.includes('24-hour')),
]

/** Waits until every animation that ends has ended (an overlay's fade-in), so that colours are read at rest. */
const transitionsDone = (page: Page) =>
  page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  )

/** The opener of `state` in the page in front ("body …": anywhere, for the frame's own and a menu's). */
const openerOf = (page: Page, selector: string) =>
  selector.startsWith('body ') ? page.locator(selector).first() : activePanel(page).locator(selector).first()

/** Opens `state` by its key on its focused opener (after what leads there) and waits until it shows. */
async function openByKey(page: Page, { opener, overlay, key = 'Enter', lead }: Overlay) {
  await lead?.(page)
  await openerOf(page, opener).focus()
  await page.keyboard.press(key)
  const shown = page.locator(overlay).first()
  await shown.waitFor({ timeout: scaled(15_000) })
  return shown
}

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

  it.each([1400, 500])(
    'finds nothing critical or serious at %i px on any page or open dialog, menu or editor, signed in or out',
    async (width) => {
      const admin = await createUser({ admin: true })
      await control('/ship-media', { shipId: SHIP, pictures: { ship: 3, bytes: 8_000 } })
      const ticket = await ticketWithPicture(admin)
      const found = new Map<string, string[]>()
      const record = (where: string, lines: string[]) => {
        for (const line of lines) found.set(line, [...(found.get(line) ?? []), where])
      }

      const signedOut = await suite.browser.newContext({ viewport: { width, height: 900 } })
      const loginPage = await signedOut.newPage()
      await loginPage.goto(suite.program.startUrl)
      await expect.poll(() => routeOf(loginPage)).toMatch(/^\/login/)
      await loginPage.locator('.login-view').waitFor()
      record('/login', await seriousFindings(loginPage, KNOWN))
      await signedOut.close()

      const { context, page } = await suite.openSignedIn({ user: admin, width })
      for (const route of pages(ticket)) {
        await go(page, route)
        await settled(page)
        record(route, await seriousFindings(page, KNOWN))
      }
      // A state that does not open is named among the findings, and the walk goes on.
      for (const [name, state] of CHECKED_STATES) {
        try {
          await go(page, state.route(ticket))
          await settled(page)
          await state.setUp?.(page)
          const shown = await openByKey(page, state)
          await transitionsDone(page)
          record(name, await seriousFindings(page, KNOWN))
          if (state.staysOpen) continue
          await page.keyboard.press('Escape')
          await expect.poll(() => shown.count(), { timeout: scaled(10_000) }).toBe(0)
        } catch (error) {
          record(name, [`not-opened (serious) ${name}: ${String(error).split('\n')[0]}`])
        }
      }
      await context.close()

      // The whole list goes to a file; the failure names each rule once with a few of its elements.
      const lines = [...found].map(([line, where]) => `${line}\n    on ${where.join(', ')}`)
      writeFileSync(path.join(buildDir, `axe-findings-${width}.txt`), lines.join('\n'))
      const byRule = new Map<string, string[]>()
      for (const line of found.keys()) {
        const rule = line.slice(0, line.indexOf(' '))
        byRule.set(rule, [...(byRule.get(rule) ?? []), line.slice(0, line.indexOf(':'))])
      }
      expect([...byRule].map(([rule, all]) => `${rule}: ${all.length} × ${all.slice(0, 3).join(' | ')}`)).toEqual([])
    },
    scaled(900_000),
  )
})

/** Whether the focus is inside the element `selector` names. */
const focusIn = (page: Page, selector: string) =>
  page.evaluate((s) => document.activeElement?.closest(s) != null, selector)

/**
 * Whether the overlay has taken the window: the focus inside it and the rest held inert (by the overlay, or by a
 * modal dialog itself). A full-screen view says so only once the browser has reported the change.
 */
const holding = async (page: Page, selector: string) =>
  (await focusIn(page, selector)) &&
  (await page.evaluate(() => document.querySelector('[inert]:not([role="tabpanel"]), :modal') !== null))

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
  it.each(OVERLAYS)(
    '%s takes the focus, keeps it while open, closes on Escape and gives it back',
    async (_name, state) => {
      const { route, opener, overlay, setUp, returnsTo } = state
      const user = await createUser({ admin: true })
      await control('/ship-media', { shipId: SHIP, pictures: { ship: 3, bytes: 8_000 } })
      const ticket = await ticketWithPicture(user)
      const { context, page } = await suite.openSignedIn({ user })
      await go(page, route(ticket))
      await settled(page)
      await setUp?.(page)
      const back = openerOf(page, returnsTo ?? opener)
      // Twice: Escape closes every time, also after the focus has walked around inside.
      for (let round = 0; round < 2; round++) {
        const shown = await openByKey(page, state)
        await expect.poll(() => holding(page, overlay)).toBe(true)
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
