// The service area's wiring pages, guides and lexicon against the program in serve mode: every picture, slide and
import { readFile } from 'node:fs/promises'
// screenshot answers as an image of its size, a screenshot that is missing shows its address until the next tab,
// the lexicon pages by keys (not from another tab) and its fullscreen covers the shell. Screenshots of the five pages
// at a wide and a narrow window go to <build>/e2e-screenshots.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { activePanel, activeTab } from '../support/session'
import { screenshot } from '../support/screenshot'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

async function open(page: Page, route: string, tab: string): Promise<void> {
  await page.evaluate((hash) => (location.hash = hash), `#${route}`)
  await expect.poll(() => activeTab(page), { timeout: scaled(15_000) }).toBe(tab)
}

interface Answer {
  url: string
  status: number
  type: string | null
  width: number
  height: number
}

/** Fetches each address as the page would (relative ones against its document) and loads it as a picture. */
function imageAnswers(page: Page, urls: string[]): Promise<Answer[]> {
  return page.evaluate(
    (list) =>
      Promise.all(
        list.map(async (url) => {
          const reply = await fetch(url)
          const picture = new Image()
          picture.src = url
          await picture.decode().catch(() => undefined)
          return {
            url,
            status: reply.status,
            type: reply.headers.get('content-type'),
            width: picture.naturalWidth,
            height: picture.naturalHeight,
          }
        }),
      ),
    urls,
  )
}

/**
 * Texts of the page that stick out past the window's right edge, except inside a frame that scrolls sideways (wide
 * tables, the tab bar and the thumbnail strip do so by design).
 */
const beyondTheWindow = (page: Page) =>
  page.evaluate(() => {
    const panel = document.querySelector('[role="tabpanel"]:not([hidden])')
    if (!panel) return ['no page']
    const scrolls = (el: Element | null): boolean =>
      !!el && el !== panel && (getComputedStyle(el).overflowX !== 'visible' || scrolls(el.parentElement))
    return Array.from(panel.querySelectorAll<HTMLElement>('*'))
      .filter((el) => el.offsetParent && (el.textContent ?? '').trim() && !scrolls(el.parentElement))
      .filter((el) => el.getBoundingClientRect().right > window.innerWidth + 1)
      .map((el) => `${el.tagName.toLowerCase()}.${el.className} «${(el.textContent ?? '').trim().slice(0, 40)}»`)
  })

/** The whole content in one picture: the window made as tall as the content, which the panel otherwise scrolls. */
async function wholeContent(page: Page, content: string, width: number, file: string): Promise<void> {
  const height = await activePanel(page)
    .locator(content)
    .evaluate((el) => el.getBoundingClientRect().height)
  await page.setViewportSize({ width, height: Math.min(8000, Math.ceil(height) + 500) })
  await page.waitForTimeout(300)
  await screenshot(activePanel(page).locator(content), file)
  await page.setViewportSize({ width, height: 900 })
}

const PAGES = [
  ['/service/joystick-hendler/fargekoder', 'Fargekoder Joystick', 'fargekoder', '.cc-grid'],
  ['/service/joystick-hendler/joystick-bytteguide', 'Bytte joystick', 'bytteguide', '.lr-cards'],
  ['/service/gps/', 'GPS - ProNav V200s', 'gps', '.gps-page'],
  ['/service/plc/rt100', 'Oppsett av RT100', 'rt100', '.rt-grid'],
  ['/service/leksikon', 'Gremunds leksikon', 'leksikon', '.lx-reader'],
] as const

describe('the service guides', () => {
  it('serve every picture, slide and screenshot as an image of its size', async () => {
    const { context, page } = await suite.openSignedIn()
    // A page in the background is out of the document: each page's pictures are read while it is in front.
    const pictures = new Set<string>()
    for (const [route, tab] of PAGES.slice(0, 2)) {
      await open(page, route, tab)
      expect(await page.title()).toBe(`${tab} – ZELMO Intern`)
      const sources = await activePanel(page)
        .locator('.device-picture img')
        .evaluateAll((all) => all.map((img) => img.getAttribute('src') ?? ''))
      sources.forEach((src) => pictures.add(src))
    }
    await open(page, '/service/leksikon', 'Gremunds leksikon')
    const slides = await activePanel(page)
      .locator('.lx-thumb img')
      .evaluateAll((all) => all.map((img) => img.getAttribute('src') ?? ''))
    expect(slides).toHaveLength(87)
    expect(slides[0]).toMatch(/^\/assets\/Lysbilde1-[\w-]+\.PNG$/)
    expect(slides[86]).toMatch(/^\/assets\/Lysbilde87-[\w-]+\.PNG$/)

    const setup = ['position', 'satellites', 'port-a', 'port-b', 'port-c', 'port-u', 'rx-config', 'hdg-status']
      .concat(['hdg-setup', 'base', 'terminal', 'link', 'precision', 'plot', 'log-messages', 'ntrip', 'about'])
      .map((id) => `/images/pronav-v200s/setup/${id}.png`)
      .concat('../../../images/pronav-v200s/setup/sbas.png')
    const answers = await imageAnswers(page, [...pictures, ...slides, ...setup])
    const sizeOf = (a: Answer) => `${a.status} ${a.type} ${a.width}×${a.height}`
    const byName = Object.fromEntries(
      answers
        .filter((a) => !a.url.includes('Lysbilde'))
        .map((a) => [a.url.replace(/^.*\/([\w.-]+)$/, '$1'), sizeOf(a)]),
    )
    expect(byName).toMatchObject({
      'position.png': '200 image/png 1010×611',
      'satellites.png': '200 image/png 1010×611',
      'port-a.png': '200 image/png 1010×1188',
      'port-u.png': '200 image/png 1010×1188',
      'sbas.png': '200 image/png 1010×603',
      'about.png': '200 image/png 1010×603',
    })
    const named = (stem: string) => Object.entries(byName).find(([name]) => name.startsWith(`${stem}-`))?.[1]
    expect([named('TA718-H15'), named('HOV3-HallEffect'), named('KR4600'), named('hov2')]).toEqual([
      '200 image/png 501×681',
      '200 image/png 444×669',
      '200 image/jpeg 800×800',
      '200 image/jpeg 300×300',
    ])
    expect(Object.keys(byName)).toHaveLength(4 + 18)
    expect(new Set(answers.filter((a) => a.url.includes('Lysbilde')).map(sizeOf))).toEqual(
      new Set(['200 image/png 1280×720']),
    )
    await context.close()
  })

  it('shows a missing screenshot with its address until the next tab, and pages the full-screen view by keys', async () => {
    const { context, page } = await suite.openSignedIn()
    await page.route('**/images/pronav-v200s/setup/rx-config.png', (route) => route.fulfill({ status: 404 }))
    await open(page, '/service/gps/', 'GPS - ProNav V200s')
    expect(await page.title()).toBe('ProNav V200S – ZELMO Intern')
    const panel = activePanel(page)
    expect(await panel.locator('.gps-port h3').allTextContents()).toEqual(['Port A', 'Port C', 'Port B'])
    // Both archives come with the page (stand-ins of the vendors' files, under their names) and download.
    const links = panel.locator('a.gps-download-button')
    expect(await links.count()).toBe(2)
    const names: string[] = []
    for (const link of await links.all()) {
      const [download] = await Promise.all([page.waitForEvent('download'), link.click()])
      const bytes = await readFile((await download.path())!)
      expect(bytes.subarray(0, 4).toString('latin1')).toBe('PK\x03\x04')
      expect(bytes.includes('LES-MEG.txt')).toBe(true)
      names.push(download.suggestedFilename())
    }
    expect(names).toEqual([
      'PocketMax4_4.0.0.2.zip',
      'moxa-uport-1100-series-windows-11-and-windows-server-2022-whql-certified-driver-v4.3.zip',
    ])
    await panel.locator('.gps-tab', { hasText: 'RX Config' }).click()
    await expect
      .poll(() => panel.locator('.gps-missing code').textContent())
      .toBe('/images/pronav-v200s/setup/rx-config.png')
    expect(await panel.locator('.gps-fullscreen').isDisabled()).toBe(true)
    await panel.locator('button[title="Neste fane"]').click()
    await expect.poll(() => panel.locator('.gps-shot').evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(1010)
    expect(await panel.locator('.gps-counter').textContent()).toBe('8 / 18')
    expect(await panel.locator('.gps-missing').count()).toBe(0)

    // Keyboard only: the full-screen button, then arrows and Escape.
    await panel.locator('.gps-fullscreen').focus()
    await page.keyboard.press('Enter')
    const lightbox = page.locator('body > .gps-lightbox')
    await expect.poll(() => lightbox.count()).toBe(1)
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('hidden')
    await page.keyboard.press('ArrowRight')
    await expect.poll(() => lightbox.locator('.gps-counter').textContent()).toBe('9 / 18')
    // A click on the picture keeps it open; one on the backdrop's edge closes it.
    await lightbox.locator('.gps-lightbox-area img').click()
    expect(await lightbox.count()).toBe(1)
    await page.mouse.click(5, 450)
    await expect.poll(() => lightbox.count()).toBe(0)
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('')
    await page.keyboard.press('ArrowRight')
    expect(await panel.locator('.gps-counter').textContent()).toBe('9 / 18')
    await context.close()
  })

  it('pages the lexicon by keys, covers the shell in fullscreen and ignores keys from another tab', async () => {
    const { context, page } = await suite.openSignedIn()
    await open(page, '/service/leksikon', 'Gremunds leksikon')
    expect(await page.title()).toBe('Gremunds leksikon – ZELMO Intern')
    const panel = activePanel(page)
    const meta = () =>
      panel
        .locator('.lx-meta')
        .textContent()
        .then((t) => t?.replace(/\s+/g, ' ').trim())
    expect(await meta()).toBe('87 sider • Side 1')
    await expect.poll(() => panel.locator('.lx-slide-loaded').count()).toBe(1)
    // Only the current slide and the thumbnails near view are loaded at the start.
    const loaded = await page.evaluate(
      () => performance.getEntriesByType('resource').filter((e) => /Lysbilde\d+-/.test(e.name)).length,
    )
    expect(loaded).toBeLessThan(40)

    await page.keyboard.press('End')
    await expect.poll(meta).toBe('87 sider • Side 87')
    expect(await panel.locator('.lx-progress-text').textContent()).toBe('100 %')
    await expect.poll(() => panel.locator('.lx-slide').getAttribute('alt')).toBe('Gremunds leksikon – side 87')
    await page.keyboard.press('Home')
    await expect.poll(meta).toBe('87 sider • Side 1')
    await panel.getByLabel('Gå til side').fill('44')
    await page.keyboard.press('Enter')
    await expect.poll(meta).toBe('87 sider • Side 44')
    expect(await panel.locator('.lx-progress-text').textContent()).toBe('51 %')

    // Fullscreen lies over the title bar and the side bar; Escape leaves it.
    await panel.locator('button[title="Fullskjerm"]').click()
    const covered = await page.evaluate(() => {
      const bar = document.querySelector('.app-titlebar')!.getBoundingClientRect()
      const side = document.querySelector('.sidebar-link')!.getBoundingClientRect()
      return [
        [bar.left + bar.width / 2, bar.top + bar.height / 2],
        [side.left + side.width / 2, side.top + side.height / 2],
      ].map(([x, y]) => !!document.elementFromPoint(x, y)?.closest('.lx-fullscreen'))
    })
    expect(covered).toEqual([true, true])
    expect(await page.locator('.lx-fs-bar p').textContent()).toBe('Side 44 av 87')
    await page.keyboard.press('ArrowRight')
    await expect.poll(() => page.locator('.lx-fs-bar p').textContent()).toBe('Side 45 av 87')
    await page.keyboard.press('Escape')
    await expect.poll(() => page.locator('.lx-fullscreen').count()).toBe(0)

    // In another tab the arrows page nothing here.
    // (Focus leaves the tab bar, whose own arrow keys move between tabs.)
    await page.locator('[role="tab"]', { hasText: 'ZELMO Intern' }).click()
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur())
    await page.keyboard.press('ArrowRight')
    await page.keyboard.press('End')
    await page.locator('[role="tab"]', { hasText: 'Gremunds leksikon' }).click()
    expect(await meta()).toBe('87 sider • Side 45')
    await context.close()
  })

  it('fit a wide and a narrow window (screenshots)', { timeout: scaled(240_000) }, async () => {
    const { context, page } = await suite.openSignedIn()
    const problems: string[] = []
    for (const [route, tab, name, content] of PAGES) {
      await page.setViewportSize({ width: 1400, height: 900 })
      await open(page, route, tab)
      await page.waitForTimeout(300)
      await screenshot(page, `service-${name}-1400.png`, { fullPage: true })
      await wholeContent(page, content, 1400, `service-${name}-content-1400.png`)
      await page.setViewportSize({ width: 460, height: 900 })
      await page.waitForTimeout(300)
      const fits = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth + 1)
      if (!fits) problems.push(`${name}: the page is wider than the window`)
      for (const problem of await beyondTheWindow(page)) problems.push(`${name}: ${problem}`)
      await screenshot(page, `service-${name}-460.png`, { fullPage: true })
      await wholeContent(page, content, 460, `service-${name}-content-460.png`)
    }
    expect(problems).toEqual([])
    await context.close()
  })
})
