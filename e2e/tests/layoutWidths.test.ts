// Every page at the widths the pages are laid out for (1400, 760, 640, 500 and 400 px): no sideways scroll, no text
// cut or run out of its box, no word broken over two lines, no child past its card (support/layout.ts). One signed-in
// admin in one browser page; each route is opened once and checked at every width. Screenshots of the faults found
// go to <build>/e2e-screenshots/layout.
import { expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { overflowing } from '../support/layout'
import { LAYOUT_ROUTES, LAYOUT_WIDTHS, exceptionsAt } from '../support/layoutWalk'
import { screenshot } from '../support/screenshot'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

/** Opens `route` and waits until its page has loaded: no spinner left, and the layout still for a moment. */
async function open(page: Page, route: string): Promise<void> {
  await page.evaluate((r) => (location.hash = `#${r}`), route)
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
    found = await overflowing(page, 'body', exceptionsAt(width))
    if (!found.length) break
  }
  return found
}

it(
  'every page fits 1400, 760, 640, 500 and 400 px wide windows',
  async () => {
    const { context, page } = await suite.openSignedIn({ admin: true, width: LAYOUT_WIDTHS[0] })
    try {
      const problems: string[] = []
      for (const route of LAYOUT_ROUTES) {
        await page.setViewportSize({ width: LAYOUT_WIDTHS[0], height: 900 })
        await open(page, route)
        for (const width of LAYOUT_WIDTHS) {
          await page.setViewportSize({ width, height: 900 })
          const found = await settledFaults(page, width)
          for (const problem of found) problems.push(`${route} at ${width} px: ${problem}`)
          if (found.length) {
            const name = `${route.replace(/^\/|\/$/g, '').replace(/\//g, '-') || 'start'}-${width}.png`
            await screenshot(page, `layout/${name}`)
          }
        }
      }
      expect(problems).toEqual([])
    } finally {
      await context.close()
    }
  },
  scaled(600_000),
)
