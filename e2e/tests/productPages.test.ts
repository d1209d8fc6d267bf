// The product documentation pages through the real page: from the documents area through the product menu to each
// product page and back by the breadcrumbs, the thruster page's series switch and search, and the valve block's
// register and lightbox (zoom, Escape, and Escape pressed while another tab is in front). Screenshots of every page
// at a wide and a narrow window land in <build>/e2e-screenshots.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { activeTab, routeOf } from '../support/session'
import { screenshot } from '../support/screenshot'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

const PRODUCTS = '/dokumenter/zelmo-produkter'
const panel = (page: Page) => page.locator('.workspace-tab-page:not([hidden])')
const heading = (page: Page) => panel(page).locator('.page-header-title').textContent()

/** Follows a link of the visible page and waits for the page whose header has `title`. */
async function follow(page: Page, link: string, title: string, within = 'a'): Promise<void> {
  await panel(page).locator(within, { hasText: link }).first().click()
  await expect.poll(() => heading(page), { timeout: scaled(15_000) }).toBe(title)
  expect(await activeTab(page)).toBe(title)
}

async function backByCrumb(page: Page, crumb: string, title: string, route: string): Promise<void> {
  await follow(page, crumb, title, '.page-header-crumbs a')
  expect(routeOf(page)).toBe(route)
}

async function shoot(page: Page, name: string, widths: readonly number[]): Promise<void> {
  for (const width of widths) {
    await page.setViewportSize({ width, height: 900 })
    await page.waitForTimeout(150)
    // A window as tall as the page, so the picture holds all of it.
    const tall = await panel(page).evaluate((el) => el.scrollHeight - el.clientHeight)
    await page.setViewportSize({ width, height: Math.min(900 + tall, 6000) })
    await page.waitForTimeout(150)
    await screenshot(page, `products-${name}-${width}.png`)
    // No page is wider than its panel: wide tables scroll inside their cards.
    const wider = await panel(page).evaluate((el) =>
      Array.from(el.querySelectorAll('*'))
        .filter((child) => child.getBoundingClientRect().right > el.getBoundingClientRect().right + 1)
        .filter((child) => {
          for (let up = child.parentElement; up && up !== el; up = up.parentElement)
            if (getComputedStyle(up).overflowX !== 'visible') return false
          return true
        })
        .map((child) => `${child.tagName.toLowerCase()}.${Array.from(child.classList).join('.')}`)
        .slice(0, 5),
    )
    expect(wider, `${name} at ${width} px`).toEqual([])
  }
  await page.setViewportSize({ width: 1400, height: 900 })
}

describe('product pages', () => {
  it(
    'lead from the product menu to each page and back, with the tab titles of their headers',
    async () => {
      const { context, page, errors } = await suite.openSignedIn()

      // The documents menu leads to the product menu once it has its card; until then the route is opened directly.
      await page.evaluate(() => (location.hash = '#/dokumenter'))
      const menuCard = panel(page).locator(`a[href="#${PRODUCTS}"]`)
      if (await menuCard.count()) await menuCard.first().click()
      else await page.evaluate((hash) => (location.hash = hash), `#${PRODUCTS}`)
      await expect.poll(() => heading(page), { timeout: scaled(15_000) }).toBe('ZELMOs produkter')
      expect(await activeTab(page)).toBe('ZELMOs produkter')
      expect(await panel(page).locator('.menu-card strong').allTextContents()).toEqual([
        'Thrustere',
        'Thrustere styresystem',
        'Styremaskin',
        'Capstan',
        'Winch',
      ])
      await shoot(page, 'menu', [1400, 500])

      // Thrusters: series switch and search.
      await follow(page, 'Thrustere', 'Thrustere')
      const counter = panel(page).locator('.thruster-counter')
      expect(await counter.textContent()).toBe('9 av 9 modeller vist')
      expect(await panel(page).locator('.thruster-data thead th').count()).toBe(18)
      await shoot(page, 'thruster', [1400, 1000, 700, 500])
      await panel(page).getByRole('button', { name: 'VJB-serien' }).click()
      expect(await counter.textContent()).toBe('10 av 10 modeller vist')
      await panel(page).getByPlaceholder('Søk etter modell, effekt eller data').fill('kw')
      expect(await counter.textContent()).toBe('5 av 10 modeller vist')
      expect(await panel(page).locator('.thruster-data tbody td:first-child').allInnerTexts()).toEqual([
        'VJB45-50-xE',
        'VJB60-100-xE',
        'VJB65-180-xE',
        'VJB80-150-xE',
        'VJB80-250-xE',
      ])
      await panel(page).getByRole('button', { name: 'VJ-serien' }).click()
      expect(await counter.textContent()).toBe('0 av 9 modeller vist')
      expect(await panel(page).locator('.product-empty strong').textContent()).toBe('Ingen modeller funnet')
      await backByCrumb(page, 'ZELMOs produkter', 'ZELMOs produkter', PRODUCTS)

      // The control-system comparison.
      await follow(page, 'Thrustere styresystem', 'Thruster styresystem')
      expect(await panel(page).locator('.comparison-badge').count()).toBe(8)
      await shoot(page, 'control-system', [1400, 900, 500])
      await backByCrumb(page, 'ZELMOs produkter', 'ZELMOs produkter', PRODUCTS)

      // The steering gear.
      await follow(page, 'Styremaskin', 'Styremaskin')
      await panel(page).getByPlaceholder('Søk etter modell eller tekniske data').fill(' jn-1 ')
      expect(await panel(page).locator('.steering-counter').textContent()).toBe('2 av 3 modeller vist')
      await panel(page).getByPlaceholder('Søk etter modell eller tekniske data').fill('')
      await shoot(page, 'steering-gear', [1400, 1000, 700, 500])
      await backByCrumb(page, 'ZELMOs produkter', 'ZELMOs produkter', PRODUCTS)

      // Capstan has no page.
      await panel(page).locator('a', { hasText: 'Capstan' }).click()
      await expect.poll(() => panel(page).locator('h1').textContent()).toBe('Siden finnes ikke')
      await page.evaluate((hash) => (location.hash = hash), `#${PRODUCTS}`)
      await expect.poll(() => heading(page)).toBe('ZELMOs produkter')

      // The winch menu and the valve block.
      await follow(page, 'Winch', 'Vinsj')
      expect(await panel(page).locator('.menu-card strong').allTextContents()).toEqual([
        'HL40 med clutch',
        'HL60 Ventilblokk',
      ])
      await shoot(page, 'winch-menu', [1400, 500])
      await follow(page, 'HL60 Ventilblokk', 'Hydraulikkblokk')
      expect(errors).toEqual([])
      await context.close()
    },
    scaled(240_000),
  )

  it(
    'valve block: register, lightbox zoom by keyboard, Escape, and Escape in another tab',
    async () => {
      const { context, page, errors } = await suite.openSignedIn()
      await page.evaluate((hash) => (location.hash = hash), `#${PRODUCTS}/winch`)
      await expect.poll(() => heading(page), { timeout: scaled(15_000) }).toBe('Vinsj')
      await follow(page, 'HL60 Ventilblokk', 'Hydraulikkblokk')

      const preview = panel(page).locator('.valve-preview img')
      await expect.poll(() => preview.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(1060)
      expect(await preview.evaluate((img: HTMLImageElement) => img.naturalHeight)).toBe(1088)

      // The accordion keeps its row through the filter.
      const row = (number: string) =>
        panel(page).locator('.valve-row', { has: page.locator(`.valve-number:text-is("${number}")`) })
      await row('05').click()
      expect(await row('05').getAttribute('aria-expanded')).toBe('true')
      await panel(page).getByLabel('Filtrer komponenter').selectOption('ventil')
      expect(await row('05').count()).toBe(0)
      await panel(page).getByLabel('Filtrer komponenter').selectOption('alle')
      expect(await row('05').getAttribute('aria-expanded')).toBe('true')
      await shoot(page, 'valve-block', [1400, 1000, 760, 500, 400])

      // The lightbox, by keyboard: Enter on "Forstørr", then the zoom buttons.
      const lightbox = page.getByRole('dialog', { name: 'Forstørret hydraulikktegning' })
      const zoomLabel = page.locator('.valve-lightbox-zoom')
      const drawing = page.locator('.valve-lightbox-image')
      await panel(page).getByRole('button', { name: 'Forstørr' }).focus()
      await page.keyboard.press('Enter')
      await expect.poll(() => lightbox.isVisible()).toBe(true)
      expect(await zoomLabel.textContent()).toBe('100 %')
      await lightbox.locator('[title="Zoom inn"]').focus()
      for (let i = 0; i < 11; i++) await page.keyboard.press('Enter')
      expect(await zoomLabel.textContent()).toBe('300 %')
      expect((await drawing.boundingBox())!.width).toBe(3180)
      // Panning is the scroll area's own scrolling.
      const scroll = page.locator('.valve-lightbox-scroll')
      await scroll.evaluate((el) => el.scrollTo(el.scrollWidth, el.scrollHeight))
      expect(await scroll.evaluate((el) => el.scrollLeft)).toBeGreaterThan(1500)
      await screenshot(page, 'products-lightbox-300.png')
      await page.keyboard.press('Escape')
      await expect.poll(() => lightbox.count()).toBe(0)

      await panel(page).locator('.valve-preview').click()
      expect(await zoomLabel.textContent()).toBe('100 %')
      await lightbox.locator('[title="Zoom ut"]').click()
      expect(await zoomLabel.textContent()).toBe('80 %')
      await page.setViewportSize({ width: 500, height: 900 })
      await screenshot(page, 'products-lightbox-500.png')
      await page.setViewportSize({ width: 1400, height: 900 })

      // Another tab in front (the lightbox covers the tab bar: by the keyboard's tab switch): its Escape leaves the
      // lightbox open, and it is there on return.
      await page.keyboard.press('Control+Shift+Tab')
      await expect.poll(() => activeTab(page)).toBe('Vinsj')
      expect(await lightbox.count()).toBe(0)
      await page.keyboard.press('Escape')
      await page.keyboard.press('Control+Tab')
      await expect.poll(() => activeTab(page)).toBe('Hydraulikkblokk')
      await expect.poll(() => lightbox.isVisible()).toBe(true)
      expect(await zoomLabel.textContent()).toBe('80 %')
      await page.keyboard.press('Escape')
      await expect.poll(() => lightbox.count()).toBe(0)

      await backByCrumb(page, 'Vinsj', 'Vinsj', `${PRODUCTS}/winch`)
      expect(errors).toEqual([])
      await context.close()
    },
    scaled(240_000),
  )
})
