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

const suite = useProgramAndBrowser()

/** Opens `route` and waits until its page has loaded: no spinner left, and the layout still for a moment. */
async function open(page: Page, route: string): Promise<void> {
  await page.evaluate((r) => (location.hash = `#${r}`), route)
  await page.waitForTimeout(300)
  await expect.poll(() => page.locator('[role="tabpanel"]:not([hidden]) .spinner').count()).toBe(0)
  await page.waitForTimeout(300)
}

it('every page fits 1400, 760, 640, 500 and 400 px wide windows', async () => {
  const { context, page } = await suite.openSignedIn({ admin: true, width: LAYOUT_WIDTHS[0] })
  try {
    const problems: string[] = []
    for (const route of LAYOUT_ROUTES) {
      await page.setViewportSize({ width: LAYOUT_WIDTHS[0], height: 900 })
      await open(page, route)
      for (const width of LAYOUT_WIDTHS) {
        await page.setViewportSize({ width, height: 900 })
        await page.waitForTimeout(120)
        const found = await overflowing(page, 'body', exceptionsAt(width))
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
}, 600_000)
