// Layout checks of a page in the browser.
import type { Page } from 'playwright-core'

/**
 * Places where a page means text to be cut or a box to scroll sideways, each a CSS selector with its reason. The
 * check skips these elements (and what lies inside them) for the kind of fault named.
 */
export interface LayoutExceptions {
  /** Elements whose text is cut on purpose (an ellipsis the page asks for). */
  cut?: Record<string, string>
  /** Elements that scroll sideways on purpose (a wide table in its own scroll box). */
  scroll?: Record<string, string>
}

/** What the in-page check is given: the root to check, and the selectors of its allowed cuts and sideways scrolls. */
export interface LayoutCheck {
  selector: string
  cutOk: string[]
  scrollOk: string[]
}

/**
 * Layout faults below `root`, one line each ("<tag>.<class> «text»: what"); `root` missing is one too:
 * - the page (or `root`) wider than the window, or any box below `root` that scrolls sideways;
 * - text cut inside its box (a box that hides its overflow or ends in an ellipsis and is wider inside than out),
 *   text running past its element's box, a word (of up to 14 letters) broken over two lines, a button's label of one
 *   or two words over two lines;
 * - a child running past the side of its card (the nearest ancestor with a border or a background of its own) or
 *   of the box that clips it.
 * Elements that are not shown, text for assistive technology only, and fixed or absolutely placed layers (menus,
 * tooltips, badges) are left out.
 */
export const overflowing = (page: Page, root: string, exceptions: LayoutExceptions = {}) =>
  page.evaluate(layoutFaults, {
    selector: root,
    cutOk: Object.keys(exceptions.cut ?? {}),
    scrollOk: Object.keys(exceptions.scroll ?? {}),
  })

/**
 * The check itself, run inside the page: by the browser tests through `overflowing`, and by the real window's walk
 * as the script `layoutScript.ts` writes out. It uses nothing from outside its own body.
 */
export function layoutFaults({ selector, cutOk, scrollOk }: LayoutCheck): string[] {
  const box = document.querySelector(selector)
  if (!box) return [`no ${selector}`]
  const found: string[] = []
  const slack = 1
  const longWord = 14
  const doc = document.scrollingElement ?? document.documentElement
  if (doc.scrollWidth > doc.clientWidth + slack)
    found.push(`the page scrolls sideways by ${doc.scrollWidth - doc.clientWidth} px`)
  if (box.getBoundingClientRect().right > window.innerWidth + slack) found.push(`${selector} is wider than the window`)

  const name = (el: Element) => {
    const cls = typeof el.className === 'string' ? el.className.trim().split(/\s+/).slice(0, 2).join('.') : ''
    return `${el.tagName.toLowerCase()}${cls ? `.${cls}` : ''} «${(el.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 40)}»`
  }
  const report = (el: Element, what: string) => found.push(`${name(el)}: ${what}`)
  const allowed = (el: Element, selectors: string[]) => selectors.some((s) => el.closest(s))
  const shown = (el: HTMLElement) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden'
  /** A fixed or absolutely placed layer from `el` up to (not including) `edge`: it may lie over that edge. */
  const layeredWithin = (el: Element, edge: Element) => {
    for (let at: Element | null = el; at && at !== edge; at = at.parentElement) {
      const position = getComputedStyle(at).position
      if (position === 'fixed' || position === 'absolute') return true
    }
    return false
  }
  /** The nearest ancestor (below the body) drawn as a box of its own: a border or a background. */
  const cardOf = (el: Element): Element | null => {
    for (let at = el.parentElement; at && at !== document.body && box.contains(at); at = at.parentElement) {
      const style = getComputedStyle(at)
      const bordered = ['left', 'right'].some((side) => parseFloat(style.getPropertyValue(`border-${side}-width`)) > 0)
      const filled = style.backgroundColor !== 'rgba(0, 0, 0, 0)' && style.backgroundColor !== 'transparent'
      if (bordered || filled) return at
    }
    return null
  }
  /** The nearest ancestor that clips or scrolls what runs past its sides. */
  const clipOf = (el: Element): Element | null => {
    for (let at = el.parentElement; at && at !== document.body; at = at.parentElement) {
      if (getComputedStyle(at).overflowX !== 'visible') return at
    }
    return null
  }
  const scrolls = (el: Element) => ['auto', 'scroll'].includes(getComputedStyle(el).overflowX)
  /** Elements past the side of their card or clip box: only the outermost of a nested run is reported. */
  const past = new Set<Element>()

  for (const el of [box, ...Array.from(box.querySelectorAll<HTMLElement>('*'))] as HTMLElement[]) {
    if (!shown(el) || el instanceof SVGElement || el.closest('svg, canvas, pre, textarea, select, input')) continue
    const style = getComputedStyle(el)
    const text = (el.textContent ?? '').trim()
    const rect = el.getBoundingClientRect()
    // Text for assistive technology only: a box of one pixel.
    if (rect.width <= 1 && rect.height <= 1) continue

    const wider = el.scrollWidth > el.clientWidth + slack
    if (scrolls(el) && wider && el !== doc && !allowed(el, scrollOk))
      report(el, `scrolls sideways by ${el.scrollWidth - el.clientWidth} px`)
    const hides = style.overflowX === 'hidden' || style.overflowX === 'clip' || style.textOverflow === 'ellipsis'
    if (hides && wider && text && !allowed(el, cutOk)) report(el, `text cut by ${el.scrollWidth - el.clientWidth} px`)

    if (!allowed(el, [...cutOk, ...scrollOk])) {
      // Past a card with no clip box between: drawn over the card's edge. Past a box that hides its overflow:
      // cut. (What runs past a box that scrolls is that box's sideways scroll, reported above.)
      const clip = clipOf(el)
      const card = cardOf(el)
      const edges = [card && (!clip || !card.contains(clip) || card === clip) ? card : null, clip]
      for (const edge of edges) {
        if (!edge || scrolls(edge) || layeredWithin(el, edge) || allowed(edge, scrollOk)) continue
        const bounds = edge.getBoundingClientRect()
        if (rect.right > bounds.right + slack || rect.left < bounds.left - slack) {
          past.add(el)
          if (!el.parentElement || !past.has(el.parentElement)) report(el, `runs past the side of ${name(edge)}`)
          break
        }
      }
    }

    const buttonLike = el.matches('button, [role="button"], a.btn, .btn')
    for (const node of Array.from(el.childNodes)) {
      if (node.nodeType !== Node.TEXT_NODE || !(node.textContent ?? '').trim()) continue
      const range = document.createRange()
      range.selectNodeContents(node)
      const lines = Array.from(range.getClientRects()).filter((r) => r.width > 0)
      if (!lines.length || allowed(el, cutOk)) continue
      if (style.display !== 'inline' && lines.some((r) => r.right > rect.right + slack || r.left < rect.left - slack)) {
        report(el, 'text runs past its box')
      }
      const shortLabel = text.split(/\s+/).length <= 2
      if (buttonLike && shortLabel && new Set(lines.map((r) => Math.round(r.top))).size > 1) {
        report(el, 'button text wraps')
      }
      // A word split over two lines: each word (split at blanks and hyphens) must stay on one line, but for
      // long compounds, which a narrow column may have to break.
      const content = node.textContent ?? ''
      const words = /[^\s\-–/]+/g
      for (let match = words.exec(content); match; match = words.exec(content)) {
        if (match[0].length < 2 || match[0].length > longWord) continue
        range.setStart(node, match.index)
        range.setEnd(node, match.index + match[0].length)
        const tops = new Set(
          Array.from(range.getClientRects())
            .filter((r) => r.width > 0)
            .map((r) => Math.round(r.top)),
        )
        if (tops.size > 1) {
          report(el, `word «${match[0].slice(0, 30)}» broken over ${tops.size} lines`)
          break
        }
      }
    }
  }
  return found
}
