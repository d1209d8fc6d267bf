// A windowed list: only the entries on screen (with a margin either side) are in the page; gaps of the right height
// stand in for the rest, so the scroll bar and the positions stay as for the full list. A search keystroke over
// thousands of entries then renders tens of rows, not thousands. Heights are measured as entries are shown; the
// ones not yet seen count with an estimate. The entry holding the keyboard focus always stays in the page, so focus
// never drops to the page's body when the list scrolls under it.
//
// Heights are kept to the fraction of a pixel layout gives them (rows of text in rem often end on 1/16 px): rounded,
// the gaps would drift from the rows they stand for, and the list's total would end on a fraction of a pixel that
// depends on which rows happen to be rendered. A scroll box's extent is a whole number of pixels, so at its end the
// last row would hang out of view by that fraction. The plan therefore ends the list on a whole pixel.
import { computed, onActivated, onBeforeUnmount, onMounted, onUpdated, ref, shallowRef, watch } from 'vue'

export type WindowKey = string | number

export type WindowSlot =
  { key: string; index: number; gap?: undefined } | { key: string; gap: number; index?: undefined }

/**
 * The slots for a list of `count` entries with the given heights: the entries that overlap the span [top, bottom)
 * of the list's own coordinates, the `pinned` entry (-1 for none) wherever it is, and gaps for everything between.
 * The last gap is made longer (or a gap added) so the list ends on a whole pixel.
 */
export function planWindow(
  count: number,
  heightOf: (index: number) => number,
  top: number,
  bottom: number,
  pinned = -1,
): WindowSlot[] {
  const offsets = new Float64Array(count + 1)
  for (let i = 0; i < count; i++) offsets[i + 1] = offsets[i] + heightOf(i)
  // The first entry ending below `top` and the last one starting above `bottom`.
  let first = 0
  while (first < count && offsets[first + 1] <= top) first++
  let last = first - 1
  while (last + 1 < count && offsets[last + 1] < bottom) last++
  const ranges: Array<[number, number]> = []
  if (first <= last) ranges.push([first, last])
  if (pinned >= 0 && pinned < count && !(pinned >= first && pinned <= last)) {
    if (pinned === last + 1 && first <= last) ranges[0][1] = pinned
    else if (pinned === first - 1 && first <= last) ranges[0][0] = pinned
    else ranges.push([pinned, pinned])
    ranges.sort((a, b) => a[0] - b[0])
  }
  const slots: WindowSlot[] = []
  let next = 0
  // A gap is named by the first entry it stands for. Any two plans then hold the names they share in the same order,
  // so the page only adds and removes elements, never moves one: moving the focused entry would drop its focus.
  const gapUntil = (index: number) => {
    if (index > next) slots.push({ key: `gap:${next}`, gap: offsets[index] - offsets[next] })
  }
  for (const [start, end] of ranges) {
    gapUntil(start)
    for (let i = start; i <= end; i++) slots.push({ key: `entry:${i}`, index: i })
    next = end + 1
  }
  gapUntil(count)
  const pad = Math.ceil(offsets[count]) - offsets[count]
  if (pad > 0) {
    const end = slots.at(-1)
    if (end?.gap !== undefined) end.gap += pad
    else slots.push({ key: `gap:${count}`, gap: pad })
  }
  return slots
}

/**
 * The ancestors that clip the element vertically. Every one counts, not only the nearest that could scroll: a box
 * set to scroll sideways only (`overflow-x: auto`) computes `overflow-y: auto` as well, yet grows with its content
 * while a box further out does the scrolling. The visible part is what all of them and the window leave.
 */
export function clippingAncestors(element: HTMLElement): HTMLElement[] {
  const boxes: HTMLElement[] = []
  for (let node = element.parentElement; node && node !== document.documentElement; node = node.parentElement)
    if (getComputedStyle(node).overflowY !== 'visible') boxes.push(node)
  return boxes
}

/**
 * An element's height in layout pixels, fraction included. `offsetHeight` rounds to a whole pixel; the box's
 * rectangle keeps the fraction but also any scaling transform, in which case the rounded figure is the better one.
 */
export function layoutHeight(element: HTMLElement): number {
  const exact = element.getBoundingClientRect().height
  const whole = element.offsetHeight
  return Math.abs(exact - whole) < 1 ? exact : whole
}

export interface WindowedListOptions {
  count: () => number
  keyOf: (index: number) => WindowKey
  /**
   * The height an entry not yet shown counts with, in pixels: one figure (used until some entries have been shown,
   * then their mean) or one per entry.
   */
  estimate: number | ((index: number) => number)
  /** How far beyond the visible part entries are rendered, in pixels. */
  margin?: number
}

/** Marks an entry's element so its height can be measured and focus within it found: bind as `:[WINDOW_KEY]`. */
export const WINDOW_KEY = 'data-window-key'

/**
 * The windowing of one list in a component. Bind `listEl` to the element whose top edge is the first entry's top and
 * whose children are the entries (each marked with `WINDOW_KEY`) and the gaps; render `slots`.
 */
export function useWindowedList(options: WindowedListOptions) {
  const margin = options.margin ?? 800
  const listEl = shallowRef<HTMLElement | null>(null)
  // Until the list's place is known (set once mounted, before the first paint): one screen from its top.
  const winTop = ref(0)
  const winBottom = ref(typeof window === 'undefined' ? 800 : window.innerHeight)
  const heights = new Map<string, number>()
  let measuredSum = 0
  const measured = ref(0)
  const pinnedKey = ref<string | null>(null)

  const slots = computed(() => {
    void measured.value
    const count = options.count()
    let pinned = -1
    if (pinnedKey.value !== null)
      for (let i = 0; i < count; i++)
        if (String(options.keyOf(i)) === pinnedKey.value) {
          pinned = i
          break
        }
    // Unseen entries count with the mean of the seen ones once there are some, else with the given estimate.
    const estimate = options.estimate
    const mean = heights.size ? measuredSum / heights.size : 0
    const heightOf = (i: number) =>
      heights.get(String(options.keyOf(i))) ?? (typeof estimate === 'number' ? mean || estimate : estimate(i))
    return planWindow(count, heightOf, winTop.value, winBottom.value, pinned)
  })

  let clippers: HTMLElement[] = []
  let attached: HTMLElement | null = null
  let resizeObserver: ResizeObserver | null = null
  let width = 0

  /** Moves the window when the visible part came within half a margin of its edge. */
  function update(): void {
    const list = listEl.value
    if (!list || !list.isConnected || list.getClientRects().length === 0) return
    const listTop = list.getBoundingClientRect().top
    let viewTop = 0
    let viewBottom = window.innerHeight
    for (const clipper of clippers) {
      const box = clipper.getBoundingClientRect()
      viewTop = Math.max(viewTop, box.top)
      viewBottom = Math.min(viewBottom, box.bottom)
    }
    if (viewBottom <= viewTop) return
    const top = viewTop - listTop
    const bottom = viewBottom - listTop
    if (top < winTop.value + margin / 2 || bottom > winBottom.value - margin / 2) {
      winTop.value = Math.floor(top - margin)
      winBottom.value = Math.ceil(bottom + margin)
    }
  }

  /** Records the heights of the entries in the page; a change re-plans the window. */
  function measure(): void {
    const list = listEl.value
    if (!list || list.getClientRects().length === 0) return
    let changed = false
    for (const child of list.children) {
      const key = (child as HTMLElement).getAttribute(WINDOW_KEY)
      if (key === null) continue
      const height = layoutHeight(child as HTMLElement)
      const before = heights.get(key)
      if (height > 0 && before !== height) {
        measuredSum += height - (before ?? 0)
        heights.set(key, height)
        changed = true
      }
    }
    if (changed) measured.value++
  }

  function onFocusIn(event: FocusEvent): void {
    const entry = (event.target as Element | null)?.closest?.(`[${WINDOW_KEY}]`)
    pinnedKey.value = entry ? entry.getAttribute(WINDOW_KEY) : null
    // Focus scrolls the entry into view at once, but the scroll event waits for the next frame: on a busy machine
    // several Tab presses can come first. Moving the window now keeps the next entries in the page for them.
    update()
  }

  function onFocusOut(event: FocusEvent): void {
    const next = event.relatedTarget as Node | null
    if (!next || !listEl.value?.contains(next)) pinnedKey.value = null
  }

  // Scroll events do not bubble, but a listener capturing on the document hears every box's: the list moves when any
  // box holding it (or the page) scrolls.
  function onScroll(event: Event): void {
    const box = event.target
    if (box === document || (box instanceof Node && attached && box.contains(attached))) update()
  }

  function onResize(): void {
    // A new window size may switch a layout whose boxes scroll differently.
    if (attached) clippers = clippingAncestors(attached)
    update()
  }

  function detach(): void {
    document.removeEventListener('scroll', onScroll, { capture: true })
    window.removeEventListener('resize', onResize)
    attached?.removeEventListener('focusin', onFocusIn)
    attached?.removeEventListener('focusout', onFocusOut)
    resizeObserver?.disconnect()
    clippers = []
    attached = null
    resizeObserver = null
  }

  function attach(list: HTMLElement): void {
    if (attached === list) return
    detach()
    attached = list
    clippers = clippingAncestors(list)
    document.addEventListener('scroll', onScroll, { capture: true, passive: true })
    window.addEventListener('resize', onResize, { passive: true })
    list.addEventListener('focusin', onFocusIn)
    list.addEventListener('focusout', onFocusOut)
    if (typeof ResizeObserver !== 'undefined') {
      // A new width wraps text anew: the measured heights no longer hold. A width of 0 is the list hidden (a tab in
      // the background): its heights stay, and showing it again moves the window to where it is scrolled now.
      resizeObserver = new ResizeObserver(([entry]) => {
        const next = Math.round(entry.contentRect.width)
        if (next === 0) return
        if (next !== width) {
          if (width !== 0) {
            heights.clear()
            measuredSum = 0
            measured.value++
          }
          width = next
        }
        update()
      })
      resizeObserver.observe(list)
    }
    update()
  }

  watch(listEl, (list) => (list ? attach(list) : detach()))
  onMounted(() => {
    if (listEl.value) attach(listEl.value)
    measure()
  })
  onUpdated(() => {
    measure()
    update()
  })
  onActivated(update)
  onBeforeUnmount(detach)

  return { listEl, slots, update, keyAttr: (index: number) => String(options.keyOf(index)) }
}
