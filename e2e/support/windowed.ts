// Helpers for the long lists that render only the rows near the screen (windowed lists): scroll one to its end the
// way a user would, and walk its rows by keyboard.
import { expect } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { scaled } from './testTime'

/** ZELMO_CPU_THROTTLE=6 runs the page that many times slower (Chromium's CPU throttling), as on a loaded machine. */
export async function throttledAsAsked(page: Page): Promise<void> {
  const rate = Number(process.env.ZELMO_CPU_THROTTLE ?? 0)
  if (rate > 1) await (await page.context().newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate })
}

/**
 * Scrolls the list down from the top, most of a screen at a time, until an element matching `selector` (and holding
 * `text`) is wholly on screen: rows shown for the first time may be taller or shorter than their estimate and move what
 * lies below, as a user scrolling down would find. The steps run in the page, two frames apart, so a busy machine
 * slows each step by its frames only, not by round trips to the test.
 */
export async function atEnd(list: Locator, selector: string, text = ''): Promise<void> {
  const outcome = await list.evaluate(
    async (el, [sel, wanted, limitMs]) => {
      let box: HTMLElement | null = el as HTMLElement
      while (box && !(getComputedStyle(box).overflowY === 'auto' && box.scrollHeight > box.clientHeight))
        box = box.parentElement
      if (!box) return 'no scrolling box'
      const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))
      const shown = () => {
        const view = box.getBoundingClientRect()
        return Array.from(el.querySelectorAll(sel)).some((row) => {
          const at = row.getBoundingClientRect()
          return row.textContent!.includes(wanted) && at.height > 0 && at.top >= view.top && at.bottom <= view.bottom
        })
      }
      box.scrollTop = 0
      const deadline = performance.now() + limitMs
      for (let atBottom = 0; atBottom < 10 && performance.now() < deadline;) {
        await frames()
        if (shown()) return 'shown'
        atBottom = box.scrollTop + box.clientHeight >= box.scrollHeight - 1 ? atBottom + 1 : 0
        box.scrollTop += Math.max(100, box.clientHeight * 0.7)
      }
      const last = Array.from(el.querySelectorAll(sel)).at(-1)
      const below = last ? last.getBoundingClientRect().bottom - box.getBoundingClientRect().bottom : NaN
      return `not shown at ${box.scrollTop} of ${box.scrollHeight}; last row ${last?.textContent}, ${below} px below the box`
    },
    [selector, text, scaled(45_000)] as const,
  )
  expect(outcome).toBe('shown')
}

/** Presses Tab until `wanted` elements matching `selector` have had the focus; returns what `read` gives for each. */
export async function tabThrough(page: Page, selector: string, wanted: number, read: string): Promise<string[]> {
  const seen: string[] = []
  for (let presses = 0; seen.length < wanted && presses < wanted * 4; presses++) {
    await page.keyboard.press('Tab')
    const value = await page.evaluate(
      ([sel, attr]) => {
        const focused = document.activeElement
        if (!focused?.matches(sel)) return null
        return attr.startsWith('.') ? focused.querySelector(attr)!.textContent : focused.getAttribute(attr)
      },
      [selector, read] as const,
    )
    if (value !== null) seen.push(value)
  }
  return seen
}
