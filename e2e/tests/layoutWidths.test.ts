// Every page, and every state that takes a click to open, at the widths the pages are laid out for (1400, 1000, 760,
// 640, 500 and 400 px): no sideways scroll, no text cut or run out of its box, no word broken badly, no child past its
// card, and the rules between named elements (support/layout.ts, support/layoutWalk.ts). One signed-in admin in one
// browser page; each route is opened once and checked at every width. Screenshots of the faults found go to
// <build>/e2e-screenshots/layout (of every page and width with ZELMO_LAYOUT_SHOTS=all).
import { expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { overflowing } from '../support/layout'
import { LAYOUT_ROUTES, LAYOUT_RULES, LAYOUT_STATES, LAYOUT_WIDTHS, exceptionsAt } from '../support/layoutWalk'
import { screenshot } from '../support/screenshot'
import { scaled } from '../support/testTime'
import { openRoute } from '../support/session'

const suite = useProgramAndBrowser()
const shootAll = process.env.ZELMO_LAYOUT_SHOTS === 'all'
/** ZELMO_LAYOUT_ONLY=text walks only the routes and states whose name holds the text (a try by hand). */
const only = (name: string) => name.includes(process.env.ZELMO_LAYOUT_ONLY ?? '')

/** Opens `route` and waits until its page has loaded: no spinner left, and the layout still for a moment. */
async function open(page: Page, route: string): Promise<void> {
  await openRoute(page, route)
  await page.waitForTimeout(300)
  await expect.poll(() => page.locator('[role="tabpanel"]:not([hidden]) .spinner').count()).toBe(0)
  await page.waitForTimeout(300)
}

/**
 * The faults at `width` once the page has followed the new size: what a page redraws after a resize (the 3D viewer's
 * labels move with its next frame) may take a few frames on a busy machine, so a fault must still be there after
 * them, up to about two seconds, to count.
 */
async function settledFaults(page: Page, width: number): Promise<string[]> {
  let found: string[] = []
  for (let attempt = 0; attempt < 6; attempt++) {
    await page.evaluate(
      () =>
        new Promise<void>((done) =>
          requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => done()))),
        ),
    )
    await page.waitForTimeout(attempt === 0 ? 120 : 300)
    found = await overflowing(page, 'body', exceptionsAt(width), LAYOUT_RULES)
    if (!found.length) break
  }
  return found
}

/**
 * Checks the page in front at every width, beginning at the widest; faults go to `problems` under `name`. `view` is
 * an element scrolled into view first, for the pictures.
 */
async function walkWidths(page: Page, name: string, problems: string[], view?: string): Promise<void> {
  for (const width of LAYOUT_WIDTHS) {
    await page.setViewportSize({ width, height: 900 })
    if (view) await page.evaluate((sel) => document.querySelector(sel)?.scrollIntoView({ block: 'center' }), view)
    const found = await settledFaults(page, width)
    for (const problem of found) {
      problems.push(`${name} at ${width} px: ${problem}`)
      console.log(`${name} at ${width} px: ${problem}`)
    }
    if (found.length || shootAll) {
      const file = `${name.replace(/^\/|\/$/g, '').replace(/\//g, '-') || 'start'}-${width}.png`
      await screenshot(page, `layout/${file}`)
    }
  }
}

it(
  'every page and open state fits 1400, 1000, 760, 640, 500 and 400 px wide windows',
  async () => {
    const { context, page } = await suite.openSignedIn({ admin: true, width: LAYOUT_WIDTHS[0] })
    try {
      const problems: string[] = []
      for (const route of LAYOUT_ROUTES.filter(only)) {
        await page.setViewportSize({ width: LAYOUT_WIDTHS[0], height: 900 })
        await open(page, route)
        await walkWidths(page, route, problems)
      }
      for (const state of LAYOUT_STATES.filter((state) => only(state.name) || only(state.route))) {
        await page.setViewportSize({ width: LAYOUT_WIDTHS[0], height: 900 })
        await open(page, state.route)
        await page.evaluate(`(() => { ${state.open} })()`)
        // The page's content policy allows no script made from a string, so the condition is read from outside.
        await expect.poll(() => page.evaluate(`Boolean(${state.ready})`), { timeout: scaled(30_000) }).toBe(true)
        await walkWidths(page, state.name, problems, state.view)
        if (state.close) await page.evaluate(`(() => { ${state.close} })()`)
      }
      expect(problems).toEqual([])
    } finally {
      await context.close()
    }
  },
  scaled(2_400_000),
)
