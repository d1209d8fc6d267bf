// The ship arrows by keyboard: the arrows in the map's view are one stop of Tab together (the last one used, else
// the top-left one), and the arrow keys move the focus from arrow to arrow in their direction. Arrows outside the
// view are out of Tab's reach; panning or zooming brings others in.
import type * as Leaflet from 'leaflet'

const ARROW = '.leaflet-marker-icon.zelmo-ship-marker'

const STEPS: Record<string, [number, number]> = {
  ArrowRight: [1, 0],
  ArrowLeft: [-1, 0],
  ArrowDown: [0, 1],
  ArrowUp: [0, -1],
}

const centreOf = (element: Element) => {
  const box = element.getBoundingClientRect()
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 }
}

/**
 * The arrow nearest to `from` in the direction (dx, dy): ahead of it along that axis, weighing a sideways offset
 * twice as much as the distance ahead; none when no arrow lies that way.
 */
export function nextInDirection<T>(
  from: { x: number; y: number },
  [dx, dy]: [number, number],
  candidates: readonly { item: T; x: number; y: number }[],
): T | null {
  let best: T | null = null
  let bestCost = Infinity
  for (const candidate of candidates) {
    const ahead = (candidate.x - from.x) * dx + (candidate.y - from.y) * dy
    if (ahead <= 0) continue
    const aside = Math.abs((candidate.x - from.x) * dy) + Math.abs((candidate.y - from.y) * dx)
    const cost = ahead + 2 * aside
    if (cost < bestCost) {
      bestCost = cost
      best = candidate.item
    }
  }
  return best
}

/** Keeps the arrows of `map` one Tab stop with arrow-key moves; returns the undoing. */
export function keepShipArrowsOneStop(map: Leaflet.Map): () => void {
  const container = map.getContainer()
  let current: HTMLElement | null = null
  let scheduled = false

  const inView = (element: Element) => {
    const view = container.getBoundingClientRect()
    const { x, y } = centreOf(element)
    return x >= view.left && x <= view.right && y >= view.top && y <= view.bottom
  }
  const arrows = () => Array.from(container.querySelectorAll<HTMLElement>(ARROW))

  function update(): void {
    scheduled = false
    const all = arrows()
    const shown = all.filter(inView)
    if (!current || !current.isConnected || !shown.includes(current)) {
      const topLeft = shown
        .map((element) => ({ element, ...centreOf(element) }))
        .sort((a, b) => a.y - b.y || a.x - b.x)[0]
      current = topLeft?.element ?? null
    }
    order(all)
  }
  // Only changed values are written: each write would wake the watcher below again.
  function order(all: HTMLElement[]): void {
    for (const element of all) {
      const wanted = element === current ? 0 : -1
      if (element.tabIndex !== wanted) element.tabIndex = wanted
    }
  }
  function schedule(): void {
    if (scheduled) return
    scheduled = true
    queueMicrotask(update)
  }

  function onFocusIn(event: FocusEvent): void {
    const target = event.target as HTMLElement
    if (!target.matches(ARROW) || target === current) return
    current = target
    order(arrows())
  }
  function onKeyDown(event: KeyboardEvent): void {
    const target = event.target as HTMLElement
    const step = STEPS[event.key]
    if (!step || !target.matches(ARROW) || event.altKey || event.ctrlKey || event.metaKey) return
    event.preventDefault()
    event.stopPropagation()
    const others = arrows()
      .filter((element) => element !== target && inView(element))
      .map((element) => ({ item: element, ...centreOf(element) }))
    nextInDirection(centreOf(target), step, others)?.focus()
  }

  // Leaflet makes each arrow a stop of Tab as it adds it or changes its picture: the order is set again after every
  // such change, and after the view moved.
  const mapEvents = { moveend: schedule, zoomend: schedule, resize: schedule }
  map.on(mapEvents)
  const watcher = new MutationObserver(schedule)
  const pane = map.getPane('markerPane')
  if (pane) watcher.observe(pane, { childList: true, subtree: true, attributeFilter: ['tabindex'] })
  container.addEventListener('focusin', onFocusIn)
  container.addEventListener('keydown', onKeyDown)
  schedule()
  return () => {
    map.off(mapEvents)
    watcher.disconnect()
    container.removeEventListener('focusin', onFocusIn)
    container.removeEventListener('keydown', onKeyDown)
  }
}
