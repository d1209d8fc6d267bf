// The layout walk over every signed-in page at the widths the pages are laid out for, shared by the browser's walk
// (tests/layoutWidths.test.ts) and the real window's (host/tests/window/window_layout_walk.cpp, through
// layoutScript.ts): the routes, the open states, the widths, where a page cuts text or scrolls sideways by design,
// and the rules between named elements that every page keeps.
import type { LayoutExceptions, LayoutRules } from './layout'
import { signedInPages } from './pages'

export const LAYOUT_WIDTHS = [1400, 1000, 760, 640, 500, 400]

/** Every page, with sample records of the stand-in where the route needs one (ship 12, ticket 1, file 1). */
export const LAYOUT_ROUTES = signedInPages({ ship: 12, ticket: 1 })

/**
 * A page in a state that takes a click to reach: `open` (script statements, run in the page once the route has
 * loaded) brings it there, `ready` (a script expression) holds once it is shown, and `close` (statements) leaves
 * it again; `view` is an element scrolled into view before each check, so that the pictures show it. Each state is
 * checked at every width, as the routes are.
 */
export interface LayoutState {
  name: string
  route: string
  open: string
  ready: string
  close?: string
  view?: string
}

const front = '[role="tabpanel"]:not([hidden])'
const clickButton = (text: string) =>
  `[...document.querySelectorAll('${front} button')].find((b) => b.textContent.includes(${JSON.stringify(text)})).click()`

export const LAYOUT_STATES: LayoutState[] = [
  {
    name: 'assistant-answer',
    route: '/tools/zelmo-ai',
    open: `const box = document.querySelector('${front} .ai-composer-input');
      box.value = 'Vinsjen stopper under last';
      box.dispatchEvent(new Event('input', { bubbles: true }));
      setTimeout(() => document.querySelector('${front} .ai-send').click(), 50);`,
    ready: `document.querySelector('${front} .chat-source') && !document.querySelector('${front} .ai-waiting')`,
    view: `${front} .chat-sources`,
  },
  {
    name: 'map-panel',
    route: '/kart',
    open: `document.querySelector('${front} .zelmo-ship-marker').click()`,
    ready: `document.querySelector('${front} .ship-map-panel h2')`,
    close: `document.querySelector('${front} .ship-panel-close').click()`,
  },
  {
    name: 'user-editor',
    route: '/admin/users',
    open: `document.querySelector('${front} button[aria-label^="Rediger "]').click()`,
    ready: `document.querySelector('#admin-user-editor-title')`,
    view: '.editor .editor-buttons',
  },
  {
    name: 'model-fullscreen',
    route: '/dokumenter/zelmo-produkter/winch/hl40-clutch',
    open: clickButton('Åpne i fullskjerm'),
    ready: `document.querySelector('.model-viewer.is-expanded')`,
    close: `document.querySelector('.model-viewer.is-expanded .model-toolbar-actions button').click()`,
  },
]

/** Where a page cuts text or scrolls sideways by design, below a window width when `below` is given. */
const EXCEPTIONS: { kind: keyof LayoutExceptions; selector: string; reason: string; below?: number }[] = [
  { kind: 'scroll', selector: '.workspace-tab-strip', reason: 'the tab strip scrolls when its tabs do not fit' },
  { kind: 'cut', selector: '.workspace-tab-title', reason: 'a tab title is cut to the tab’s width' },
  {
    kind: 'cut',
    selector: '.valve-description',
    reason: 'a valve component’s description is one line, cut with an ellipsis (it wraps in a narrow window)',
  },
  {
    kind: 'break',
    selector: '.menu-card strong',
    reason: 'a menu card’s title (1 rem, bold, in a card padded 1.1 rem): at 400 px "Nettverksskanner" cannot fit',
  },
  { kind: 'cut', selector: '.ai-history-title', reason: 'a conversation’s title is one line, cut with an ellipsis' },
  { kind: 'cut', selector: '.chat-source-title', reason: 'a source chip’s title is one line, cut with an ellipsis' },
  { kind: 'cut', selector: '.chat-source-detail', reason: 'a source chip’s detail is one line, cut with an ellipsis' },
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
  { kind: 'scroll', selector: '.rt-scroll', reason: 'the reference tables (at least 720 / 1080 px)', below: 1400 },
  { kind: 'scroll', selector: '.sg-table-frame', reason: 'a guide’s tables scroll inside their frame', below: 1400 },
  {
    kind: 'scroll',
    selector: '.cc-grid .sg-table-frame',
    reason: 'the joystick pin tables: two cards a row above 1200 px, each a 410 px table beside a 155 px picture',
  },
  {
    kind: 'scroll',
    selector: '.rt-grid .sg-table-frame',
    reason: 'the RT100 info tables (at least 480 px) in cards two a row above 1100 px',
  },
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
/** What every page keeps between named elements (layout.ts, LayoutRules), with what each rule guards. */
const RULES: { kind: keyof LayoutRules; first: string; second: string; reason: string }[] = [
  {
    kind: 'apart',
    first: '.board-row td *',
    second: '.board-row td *',
    reason: 'a ticket row’s cells keep to their columns (an assignee runs into the status badge)',
  },
  {
    kind: 'apart',
    first: '.titlebar-controls',
    second: '.workspace-tab.is-active :is(.workspace-tab-title, .workspace-tab-close)',
    reason: 'the window’s buttons leave the front tab’s title and its close button in view',
  },

  {
    kind: 'apart',
    first: '.ship-map-panel',
    second: '.fleet-map-tools',
    reason: 'the map’s ship panel leaves the search and fleet card free',
  },
  {
    kind: 'within',
    first: '.ship-map-panel',
    second: '.fleet-map-page',
    reason: 'the ship panel lies inside the map',
  },
  {
    kind: 'within',
    first: '.editor :is(.fields input, .switch)',
    second: '.editor',
    reason: 'the user editor’s fields lie inside its card',
  },
  {
    kind: 'whole',
    first: '.in-titlebar .workspace-tab.is-active',
    second: '',
    reason: 'the front tab shows whole in the title bar, its close button too',
  },
  {
    kind: 'firstScreen',
    first: '.hl40-model-card .model-viewport',
    second: '',
    reason: 'the HL40 page’s model begins on the first screen, below panels kept short',
  },
  {
    kind: 'oneLine',
    first: '.composer-foot .app-button',
    second: '',
    reason: 'the ticket reply box’s buttons ("Legg til bilde", "Publiser") keep to one line',
  },
  { kind: 'even', first: '.status-grid', second: '.status-button', reason: 'the ticket’s status buttons' },
  {
    kind: 'sized',
    first: '[role="tabpanel"] h1:not(.not-found-view h1)',
    second: '--page-title-size',
    reason: 'every page’s title has one size (the not-found page’s heading has its own)',
  },
]
export const LAYOUT_RULES: LayoutRules = Object.fromEntries(
  (['apart', 'within', 'even', 'firstScreen', 'sized', 'oneLine', 'whole'] as const).map((kind) => [
    kind,
    RULES.filter((rule) => rule.kind === kind).map((rule): [string, string] => [rule.first, rule.second]),
  ]),
)

export const exceptionsAt = (width: number): LayoutExceptions => {
  const at = EXCEPTIONS.filter((e) => e.below === undefined || width < e.below)
  const of = (kind: keyof LayoutExceptions) =>
    Object.fromEntries(at.filter((e) => e.kind === kind).map((e) => [e.selector, e.reason]))
  return { cut: of('cut'), scroll: of('scroll'), break: of('break') }
}
