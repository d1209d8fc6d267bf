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
  /** Elements whose long words may break anywhere, where sizes fixed elsewhere leave no room for them. */
  break?: Record<string, string>
}

/**
 * Rules between named elements, each a pair of CSS selectors (or one selector and a CSS variable):
 * - `apart`: no element of the first overlaps one of the second (a name running into a badge, window buttons over a
 *   tab, labels over each other); only what shows counts, so a part scrolled out of its box overlaps nothing;
 * - `within`: every element of the first lies inside the nearest element of the second around it (a panel inside its
 *   map, fields inside their editor), also when it is a layer placed over that box;
 * - `even`: the items of a group (the first selector the group, the second its items) are all of one height;
 * - `firstScreen`: every element of the first begins on the first screen of the page that scrolls it (what a page
 *   is for, such as a 3D model, not pushed below the window by what stands above it); the second is not used;
 * - `sized`: every element of the first has the font size the variable gives (titles of one role);
 * - `oneLine`: every element of the first keeps its text on one line (the second is not used);
 * - `whole`: every element of the first shows whole, cut by no box around it and covered by nothing laid over it
 *   (the second selector is not used).
 */
export interface LayoutRules {
  apart?: [string, string][]
  within?: [string, string][]
  even?: [string, string][]
  firstScreen?: [string, string][]
  sized?: [string, string][]
  oneLine?: [string, string][]
  whole?: [string, string][]
}

/** What the in-page check is given: the root to check, the selectors of its allowed cuts and sideways scrolls, and
 * the rules between named elements. */
export interface LayoutCheck extends LayoutRules {
  selector: string
  cutOk: string[]
  scrollOk: string[]
  breakOk?: string[]
}

/**
 * Layout faults below `root`, one line each ("<tag>.<class> «text»: what"); `root` missing is one too:
 * - the page (or `root`) wider than the window, or any box below `root` that scrolls sideways;
 * - text cut inside its box (a box that hides its overflow or ends in an ellipsis and is wider inside than out),
 *   text running past its element's box, a word (of up to 14 letters) broken over two lines, a button's label of one
 *   or two words over two lines;
 * - a child running past the side of its card (the nearest ancestor with a border or a background of its own) or
 *   of the box that clips it;
 * - a long word broken with a single letter on a line (words of letters only: an address, a path or a number may
 *   break anywhere); a one-line field's placeholder cut off without an ellipsis;
 * - a field typed into inside a large grid item (the window repaints the whole item for each key);
 * - what the rules between named elements (LayoutRules) forbid.
 * Elements that are not shown, text for assistive technology only, and fixed or absolutely placed layers (menus,
 * tooltips, badges) are left out.
 */
export const overflowing = (page: Page, root: string, exceptions: LayoutExceptions = {}, rules: LayoutRules = {}) =>
  page.evaluate(layoutFaults, {
    selector: root,
    cutOk: Object.keys(exceptions.cut ?? {}),
    scrollOk: Object.keys(exceptions.scroll ?? {}),
    breakOk: Object.keys(exceptions.break ?? {}),
    ...rules,
  })

/**
 * The check itself, run inside the page: by the browser tests through `overflowing`, and by the real window's walk
 * as the script `layoutScript.ts` writes out. It uses nothing from outside its own body.
 */
export function layoutFaults({
  selector,
  cutOk,
  scrollOk,
  breakOk = [],
  apart = [],
  within = [],
  even = [],
  firstScreen = [],
  sized = [],
  oneLine = [],
  whole = [],
}: LayoutCheck): string[] {
  const box = document.querySelector(selector)
  if (!box) return [`no ${selector}`]
  const found: string[] = []
  const slack = 1
  const longWord = 14
  const longestChecked = 60
  const shortestPiece = 2
  /** px²: a grid item larger than this (and than four times its field) holding a field typed into is a fault. */
  const largeGridItem = 50_000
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

  // A one-line field's placeholder, measured in the field's own font against the room inside its padding: one too
  // long for its field must end in an ellipsis, not be cut off mid-letter.
  const pen = document.createElement('canvas').getContext('2d')
  for (const field of Array.from(box.querySelectorAll<HTMLInputElement>('input[placeholder]'))) {
    if (!pen || !shown(field) || !field.placeholder || field.value || allowed(field, cutOk)) continue
    if (!['text', 'search', 'email', 'url', 'tel', 'number', 'password'].includes(field.type)) continue
    const style = getComputedStyle(field, '::placeholder')
    pen.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`
    const own = getComputedStyle(field)
    const room = field.clientWidth - parseFloat(own.paddingLeft) - parseFloat(own.paddingRight)
    const wide = pen.measureText(field.placeholder).width
    if (wide > room + slack && own.textOverflow !== 'ellipsis')
      found.push(`input «${field.placeholder.slice(0, 40)}»: placeholder cut by ${Math.round(wide - room)} px`)
  }

  // A field typed into that lies in a large grid item: the window lays out and repaints the whole item again for each
  // key typed into the field (a flex box repaints only what changed), which costs a full repaint of a page part a key.
  const typedInto =
    'input:is(:not([type]), [type="text"], [type="search"], [type="email"], [type="url"], [type="tel"], ' +
    '[type="number"], [type="password"]), textarea, [contenteditable="true"], [contenteditable=""]'
  for (const field of Array.from(box.querySelectorAll<HTMLElement>(typedInto))) {
    if (!shown(field)) continue
    const own = field.getBoundingClientRect()
    for (let item: HTMLElement = field; item.parentElement && item !== box; item = item.parentElement) {
      const display = getComputedStyle(item.parentElement).display
      if (display !== 'grid' && display !== 'inline-grid') continue
      const r = item.getBoundingClientRect()
      const area = r.width * r.height
      if (area > largeGridItem && area > 4 * own.width * own.height)
        report(
          field,
          `typed into inside a grid item of ${Math.round(r.width)} × ${Math.round(r.height)} px of ${name(item.parentElement)}`,
        )
    }
  }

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
      // A word split over two lines: each word (split at blanks and dashes) must stay on one line, but for
      // long compounds, which a narrow column may have to break.
      const content = node.textContent ?? ''
      const words = /[^\s\-–]+/g
      // A long compound may break, but never so that a line keeps a single letter of it ("Grunnopplysninge / r").
      for (let match = words.exec(content); match; match = words.exec(content)) {
        if (match[0].length < 2 || match[0].length > longestChecked) continue
        range.setStart(node, match.index)
        range.setEnd(node, match.index + match[0].length)
        const tops = new Set(
          Array.from(range.getClientRects())
            .filter((r) => r.width > 0)
            .map((r) => Math.round(r.top)),
        )
        // Addresses, paths and numbers break anywhere by design; only words are held to whole pieces.
        if (tops.size < 2 || !/^[(«“"]?\p{L}+[.,;:!?»”)]*$/u.test(match[0])) continue
        if (match[0].length <= longWord) {
          report(el, `word «${match[0].slice(0, 30)}» broken over ${tops.size} lines`)
          break
        }
        if (allowed(el, breakOk)) continue
        const perLine = new Map<number, number>()
        for (let at = match.index; at < match.index + match[0].length; at++) {
          if (!/\p{L}/u.test(content[at])) continue
          range.setStart(node, at)
          range.setEnd(node, at + 1)
          const letter = Array.from(range.getClientRects()).find((r) => r.width > 0)
          if (letter) perLine.set(Math.round(letter.top), (perLine.get(Math.round(letter.top)) ?? 0) + 1)
        }
        const fewest = Math.min(...perLine.values())
        if (fewest < shortestPiece) {
          report(el, `word «${match[0].slice(0, 30)}» broken with ${fewest} letter${fewest === 1 ? '' : 's'} on a line`)
          break
        }
      }
    }
  }

  // The rules between named elements.
  const all = (sel: string) =>
    Array.from(document.querySelectorAll<HTMLElement>(sel)).filter((el) => {
      if (!shown(el)) return false
      const rect = el.getBoundingClientRect()
      return rect.width > 1 || rect.height > 1
    })
  /** What shows of `el`: its box, cut by the window and by every box around it that clips its overflow. */
  const showing = (el: Element) => {
    const r = el.getBoundingClientRect()
    let [left, top, right, bottom] = [r.left, r.top, r.right, r.bottom]
    for (let at = el.parentElement; at && at !== document.documentElement; at = at.parentElement) {
      const style = getComputedStyle(at)
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue
      const b = at.getBoundingClientRect()
      ;[left, top, right, bottom] = [
        Math.max(left, b.left),
        Math.max(top, b.top),
        Math.min(right, b.right),
        Math.min(bottom, b.bottom),
      ]
    }
    return {
      left: Math.max(left, 0),
      top: Math.max(top, 0),
      right: Math.min(right, window.innerWidth),
      bottom: Math.min(bottom, window.innerHeight),
    }
  }
  for (const [first, second] of apart) {
    const firsts = all(first).map((el) => ({ el, part: showing(el) }))
    const seconds = first === second ? firsts : all(second).map((el) => ({ el, part: showing(el) }))
    firsts.forEach(({ el: a, part: p }, i) => {
      for (const { el: b, part: q } of first === second ? seconds.slice(i + 1) : seconds) {
        if (a === b || a.contains(b) || b.contains(a)) continue
        const wide = Math.min(p.right, q.right) - Math.max(p.left, q.left)
        const high = Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top)
        if (wide > slack && high > slack)
          report(a, `overlaps ${name(b)} by ${Math.round(wide)} × ${Math.round(high)} px`)
      }
    })
  }
  for (const [inner, outer] of within) {
    for (const el of all(inner)) {
      const edge = el.parentElement?.closest(outer)
      if (!edge) continue
      const [rect, bounds] = [el.getBoundingClientRect(), edge.getBoundingClientRect()]
      if (rect.left < bounds.left - slack || rect.right > bounds.right + slack)
        report(el, `runs past the side of ${name(edge)}`)
    }
  }
  for (const [group, items] of even) {
    for (const el of all(group)) {
      const heights = Array.from(el.children)
        .filter((child) => child.matches(items) && shown(child as HTMLElement))
        .map((child) => Math.round(child.getBoundingClientRect().height))
      if (heights.length && Math.max(...heights) - Math.min(...heights) > slack)
        report(el, `items of uneven heights (${[...new Set(heights)].join(', ')} px)`)
    }
  }
  for (const [sel] of firstScreen) {
    for (const el of all(sel)) {
      let scroller = el.parentElement
      while (scroller && !['auto', 'scroll'].includes(getComputedStyle(scroller).overflowY))
        scroller = scroller.parentElement
      const top = scroller ? scroller.getBoundingClientRect().top - scroller.scrollTop : -doc.scrollTop
      const down = el.getBoundingClientRect().top - top
      if (down > window.innerHeight * 0.9)
        report(el, `begins ${Math.round(down)} px down its page, below the first screen`)
    }
  }
  for (const [sel, variable] of sized) {
    const probe = document.createElement('span')
    probe.style.cssText = `position: absolute; font-size: var(${variable})`
    document.body.append(probe)
    const want = parseFloat(getComputedStyle(probe).fontSize)
    probe.remove()
    for (const el of all(sel)) {
      const size = parseFloat(getComputedStyle(el).fontSize)
      if (Math.abs(size - want) > 0.5) report(el, `font size ${size} px where its kind has ${want} px`)
    }
  }
  for (const [sel] of oneLine) {
    for (const el of all(sel)) {
      const tops = new Set<number>()
      const texts = document.createTreeWalker(el, NodeFilter.SHOW_TEXT)
      for (let node = texts.nextNode(); node; node = texts.nextNode()) {
        const range = document.createRange()
        range.selectNodeContents(node)
        for (const r of Array.from(range.getClientRects())) if (r.width > 0) tops.add(Math.round(r.top))
      }
      if (tops.size > 1) report(el, `text on ${tops.size} lines`)
    }
  }
  for (const [sel] of whole) {
    for (const el of all(sel)) {
      const [rect, part] = [el.getBoundingClientRect(), showing(el)]
      if (part.right - part.left < rect.width - slack || part.bottom - part.top < rect.height - slack) {
        report(el, `shows ${Math.max(0, Math.round(part.right - part.left))} px of its ${Math.round(rect.width)} px`)
        continue
      }
      // A modal layer (a dialog over the whole window) covers the page by design.
      const hit = document.elementFromPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2)
      const modal = hit?.closest('[aria-modal="true"]')
      if (hit && !el.contains(hit) && !(modal && !modal.contains(el))) report(el, `is covered by ${name(hit)}`)
    }
  }
  return found
}
