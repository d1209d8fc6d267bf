// The valve-block page's rules: the register's filter and search, the row texts and the lightbox's zoom.
import { matchesPlainSearch, plainSearchQuery } from '@/lib/plainSearch'
import { DRAWING_WIDTH, type ValveBlockComponent, type ValveBlockFilter } from './hydraulikkblokkData'

export const ZOOM_MIN = 0.6
export const ZOOM_MAX = 3
export const ZOOM_STEP = 0.2

/** The components that pass the category filter and the search, in register order. */
export function visibleValveBlockComponents(
  components: readonly ValveBlockComponent[],
  filter: ValveBlockFilter,
  searchText: string,
): ValveBlockComponent[] {
  const query = plainSearchQuery(searchText)
  return components.filter(
    (component) =>
      (filter === 'alle' || component.category === filter) &&
      matchesPlainSearch(query, [String(component.number), component.title, component.detail]),
  )
}

/** The number in its badge, two digits: 2 as "02". */
export function paddedNumber(number: number): string {
  return String(number).padStart(2, '0')
}

export function categoryTag(category: string): string {
  if (category === 'ventil') return 'Ventil'
  if (category === 'trykk') return 'Trykk'
  return 'Justering'
}

/** One zoom step, rounded to one decimal so repeated steps never drift, and held within the limits. */
export function steppedZoom(zoom: number, step: number): number {
  const next = Math.round((zoom + step) * 10) / 10
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, next))
}

export function zoomLabel(zoom: number): string {
  return `${Math.round(zoom * 100)} %`
}

/** The drawing's width in the lightbox, in whole pixels. */
export function drawingWidth(zoom: number): number {
  return Math.round(DRAWING_WIDTH * zoom)
}
