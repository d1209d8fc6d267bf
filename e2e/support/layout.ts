// Layout checks of a page in the browser.
import type { Page } from 'playwright-core'

/** Texts below `root` that overflow their box or the page, as "<tag>.<class> «text»"; `root` missing is one too. */
export const overflowing = (page: Page, root: string) =>
  page.evaluate((selector) => {
    const box = document.querySelector(selector)
    if (!box) return [`no ${selector}`]
    const right = box.getBoundingClientRect().right + 0.5
    const found: string[] = right > window.innerWidth + 1 ? [`${selector} is wider than the window`] : []
    for (const el of Array.from(box.querySelectorAll<HTMLElement>('*'))) {
      if (!el.offsetParent || !(el.textContent ?? '').trim()) continue
      const style = getComputedStyle(el)
      const clipped = style.overflowX !== 'visible' && el.scrollWidth > el.clientWidth + 1 && el.tagName !== 'PRE'
      if (clipped || el.getBoundingClientRect().right > right) {
        found.push(`${el.tagName.toLowerCase()}.${el.className} «${(el.textContent ?? '').trim().slice(0, 40)}»`)
      }
    }
    return found
  }, root)
