// A walk through a page by the Tab key alone, as a keyboard user makes it: from the top of the document, Tab after
// Tab, until the focus leaves the document or comes round again. Afterwards it names what is wrong: a visible
// control Tab never reached, a stop that cannot be seen (hidden, clipped or off the page), a stop without a visible
// focus indicator, a stop out of document order, and a focus that never leaves a part of the page (a trap).
import type { Page } from 'playwright-core'

/** One stop of the walk: the element the focus was on, and its look while focused. */
interface Stop {
  id: number
  name: string
  /** Its tag and classes, which name a kind of control. */
  kind: string
  /** Empty when it can be seen; else why not. */
  unseen: string
  /** Outline and shadow while focused. */
  look: string
}

const MAX_STOPS = 600

/**
 * Numbers every control a keyboard user should reach (visible, enabled, not inert, not in a closed disclosure; of a
 * group of radio buttons only the first, as Tab stops once per group) and returns each one's number and name.
 */
const markControls = (page: Page) =>
  page.evaluate(() => {
    const named = (element: Element) => {
      const text = (element.getAttribute('aria-label') ?? element.textContent ?? '').replace(/\s+/g, ' ').trim()
      const tag = element.tagName.toLowerCase()
      const kind = element instanceof HTMLInputElement ? `${tag}[${element.type}]` : tag
      return `${kind} «${text.slice(0, 40) || element.getAttribute('title') || element.className}»`
    }
    const groups = new Set<string>()
    let next = 0
    const marked: [number, string][] = []
    for (const element of Array.from(
      document.querySelectorAll<HTMLElement>('a[href], button, input, select, textarea, summary, [tabindex]'),
    )) {
      if (element.closest('[inert]') || element.tabIndex < 0 || (element as HTMLButtonElement).disabled) continue
      if (element instanceof HTMLInputElement && element.type === 'hidden') continue
      if (!element.checkVisibility({ visibilityProperty: true, contentVisibilityAuto: true })) continue
      if (element.closest('details:not([open]) > :not(summary)')) continue
      if (element instanceof HTMLInputElement && element.type === 'radio' && element.name) {
        const group = `${element.form?.id ?? ''}/${element.name}`
        if (groups.has(group)) continue
        groups.add(group)
      }
      const id = next++
      element.dataset.sweep = String(id)
      marked.push([id, named(element)])
    }
    return { marked, count: next }
  })

/**
 * Installs the page's reading of a focus indicator: outline, shadow and border colour of the element and of its
 * nearest ancestors (a card or field box that shows the focus of the link or field inside it), read at the end of
 * any transition.
 */
const installLook = (page: Page) =>
  page.evaluate(() => {
    ;(window as unknown as { sweepLook: (e: Element) => string }).sweepLook = (element: Element) => {
      const parts: string[] = []
      for (let e: Element | null = element, up = 0; e && up < 4; e = e.parentElement, up++) {
        for (const animation of e.getAnimations()) animation.finish()
        const style = getComputedStyle(e)
        parts.push(
          [style.outlineStyle, style.outlineWidth, style.outlineColor, style.boxShadow, style.borderColor].join(' '),
        )
      }
      return parts.join(' / ')
    }
  })

/** The element in focus now: its number (a new one for what was not marked), name, whether it is seen, its look. */
const focusedStop = (page: Page, fresh: number) =>
  page.evaluate(async (fresh): Promise<Stop | null> => {
    // What a page marks in answer to the focus (a frame's ring, set from its window's blur) shows by the next frame.
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))
    const lookOf = (window as unknown as { sweepLook: (e: Element) => string }).sweepLook
    const element = document.activeElement
    if (!(element instanceof HTMLElement) || element === document.body) return null
    if (element.dataset.sweep === undefined) element.dataset.sweep = String(fresh)
    const text = (element.getAttribute('aria-label') ?? element.textContent ?? '').replace(/\s+/g, ' ').trim()
    const name = `${element.tagName.toLowerCase()} «${text.slice(0, 40) || element.getAttribute('title') || element.className}»`
    // Seen: laid out, not hidden, and some of it inside the window and inside every box that clips it. A hidden
    // field inside its label (a file chooser drawn as a button) is seen as its label.
    const visible = (e: Element) => e.checkVisibility({ visibilityProperty: true, opacityProperty: true })
    const label = element.closest('label')
    const shown = !visible(element) && label && visible(label) ? label : element
    let unseen = ''
    let clippedBy = 'the window'
    const box = shown.getBoundingClientRect()
    let [left, top, right, bottom] = [box.left, box.top, box.right, box.bottom]
    const clip = (r: { left: number; top: number; right: number; bottom: number }) => {
      left = Math.max(left, r.left)
      top = Math.max(top, r.top)
      right = Math.min(right, r.right)
      bottom = Math.min(bottom, r.bottom)
    }
    clip({ left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight })
    for (let up = shown.parentElement; up && up !== document.body; up = up.parentElement) {
      const style = getComputedStyle(up)
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue
      clip(up.getBoundingClientRect())
      if ((right - left < 1 || bottom - top < 1) && clippedBy === 'the window') clippedBy = `.${up.className}`
    }
    if (!shown.checkVisibility({ visibilityProperty: true, opacityProperty: true })) unseen = 'hidden'
    else if (box.width < 2 || box.height < 2) unseen = `${Math.round(box.width)}×${Math.round(box.height)} px`
    else if (right - left < 1 || bottom - top < 1) unseen = `outside the window or clipped away by ${clippedBy}`
    const kind = [element.tagName.toLowerCase(), ...Array.from(element.classList)].join('.')
    return { id: Number(element.dataset.sweep), name, kind, unseen, look: lookOf(element) }
  }, fresh)

/** The look of the numbered elements with nothing in focus. */
const restingLooks = (page: Page, ids: number[]) =>
  page.evaluate(async (ids) => {
    // A frame keeps the focus in its own document when blurred: the focus is moved to a stand-in out of it first.
    const standIn = document.body.appendChild(document.createElement('button'))
    standIn.focus()
    standIn.remove()
    ;(document.activeElement as HTMLElement | null)?.blur()
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))
    return ids.map((id) => {
      const element = document.querySelector(`[data-sweep="${id}"]`)
      return element ? (window as unknown as { sweepLook: (e: Element) => string }).sweepLook(element) : ''
    })
  }, ids)

/** Whether each numbered element comes after the one before it in the document. */
const inDocumentOrder = (page: Page, ids: number[]) =>
  page.evaluate((ids) => {
    const elements = ids.map((id) => document.querySelector(`[data-sweep="${id}"]`))
    return elements.map(
      (element, i) =>
        i === 0 ||
        !element ||
        !elements[i - 1] ||
        (elements[i - 1]!.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0,
    )
  }, ids)

/** Walks the page in front by Tab from the top of the document; the faults found, each as one line. */
export async function tabSweep(page: Page): Promise<string[]> {
  await installLook(page)
  // From the top: the body takes the focus for a moment, so that the first Tab goes to the document's first stop.
  await page.evaluate(() => {
    for (const element of Array.from(document.querySelectorAll('[data-sweep]'))) element.removeAttribute('data-sweep')
    document.body.tabIndex = -1
    document.body.focus()
    document.body.removeAttribute('tabindex')
  })
  const { marked, count } = await markControls(page)
  const stops: Stop[] = []
  const faults: string[] = []
  for (let fresh = count; stops.length < MAX_STOPS; fresh++) {
    await page.keyboard.press('Tab')
    const stop = await focusedStop(page, fresh)
    if (!stop) break
    if (stops.length > 0 && stops[0]!.id === stop.id) break
    // A date field keeps the focus while Tab walks its parts.
    if (stops.at(-1)?.id === stop.id) continue
    if (stops.some((seen) => seen.id === stop.id)) {
      faults.push(`the focus comes round to ${stop.name} again without leaving the document (a trap)`)
      break
    }
    stops.push(stop)
  }
  if (stops.length >= MAX_STOPS) faults.push(`more than ${MAX_STOPS} stops`)
  const reached = new Set(stops.map((stop) => stop.id))
  for (const [id, name] of marked) if (!reached.has(id)) faults.push(`Tab never reaches ${name}`)
  for (const stop of stops)
    if (stop.unseen) faults.push(`Tab stops on ${stop.name}, which cannot be seen (${stop.unseen})`)
  const resting = await restingLooks(
    page,
    stops.map((stop) => stop.id),
  )
  const unmarked = new Map<string, string[]>()
  stops.forEach((stop, i) => {
    if (!stop.unseen && stop.look === resting[i])
      unmarked.set(stop.kind, [...(unmarked.get(stop.kind) ?? []), stop.name])
  })
  for (const [kind, names] of unmarked)
    faults.push(
      `${kind} shows no focus indicator: ${names.slice(0, 3).join(', ')}${names.length > 3 ? ` and ${names.length - 3} more` : ''}`,
    )
  const ordered = await inDocumentOrder(
    page,
    stops.map((stop) => stop.id),
  )
  ordered.forEach((inOrder, i) => {
    if (!inOrder) faults.push(`Tab goes back up the document to ${stops[i]!.name}`)
  })
  return faults
}
