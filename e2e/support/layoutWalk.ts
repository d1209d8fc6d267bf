// The layout walk over every signed-in page at the widths the pages are laid out for, shared by the browser's walk
// (tests/layoutWidths.test.ts) and the real window's (host/tests/window/window_layout_walk.cpp, through
// layoutScript.ts): the routes, the widths, and where a page cuts text or scrolls sideways by design.
import type { LayoutExceptions } from './layout'
import { signedInPages } from './pages'

export const LAYOUT_WIDTHS = [1400, 760, 640, 500, 400]

/** Every page, with sample records of the stand-in where the route needs one (ship 12, ticket 1, file 1). */
export const LAYOUT_ROUTES = signedInPages({ ship: 12, ticket: 1 })

/** Where a page cuts text or scrolls sideways by design, below a window width when `below` is given. */
const EXCEPTIONS: { kind: keyof LayoutExceptions; selector: string; reason: string; below?: number }[] = [
  { kind: 'scroll', selector: '.workspace-tab-strip', reason: 'the tab strip scrolls when its tabs do not fit' },
  { kind: 'cut', selector: '.workspace-tab-title', reason: 'a tab title is cut to the tab’s width' },
  { kind: 'cut', selector: '.file-name', reason: 'a document row’s name is one line, cut with an ellipsis' },
  { kind: 'cut', selector: '.file-description', reason: 'a document row’s description: two lines, then cut' },
  { kind: 'cut', selector: '.link-heading h3', reason: 'a link card’s title is one line, cut with an ellipsis' },
  { kind: 'cut', selector: '.leaflet-container', reason: 'a map is a window onto tiles larger than itself' },
  { kind: 'scroll', selector: '.board-table-wrap', reason: 'a ticket group’s table (at least 1000 px)', below: 1400 },
  { kind: 'scroll', selector: '.product-table-scroll', reason: 'the model tables (at least 1200 / 1450 px)' },
  {
    kind: 'scroll',
    selector: '.comparison-table',
    reason: 'the control-system comparison (columns at least 220 / 180 / 180 px)',
  },
  { kind: 'scroll', selector: '.rt-scroll', reason: 'the reference tables (at least 720 / 1080 px)' },
  { kind: 'scroll', selector: '.sg-table-frame', reason: 'a guide’s tables scroll inside their frame' },
  { kind: 'scroll', selector: '.gps-tabbar', reason: 'the GPS guide’s tab bar scrolls when its tabs do not fit' },
  { kind: 'scroll', selector: '.lx-strip', reason: 'the lexicon’s strip of page thumbnails' },
  { kind: 'scroll', selector: '.heat-scroll', reason: 'the week heat map (at least 660 px)', below: 1400 },
  { kind: 'scroll', selector: '.admin-ais .table-scroll', reason: 'the AIS table scrolls when it is too wide' },
  { kind: 'scroll', selector: '.sdir-review .table-scroll', reason: 'the SDIR comparison table (at least 900 px)' },
  {
    kind: 'scroll',
    selector: '.queue-list',
    reason: 'the review queue: one row of entries at 1000 px or less',
    below: 1001,
  },
]
export const exceptionsAt = (width: number): LayoutExceptions => {
  const at = EXCEPTIONS.filter((e) => e.below === undefined || width < e.below)
  const of = (kind: keyof LayoutExceptions) =>
    Object.fromEntries(at.filter((e) => e.kind === kind).map((e) => [e.selector, e.reason]))
  return { cut: of('cut'), scroll: of('scroll') }
}
