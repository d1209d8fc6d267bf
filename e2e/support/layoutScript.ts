// Writes the layout walk for the real window as JSON to standard output (host/tests/window/window_layout_walk.cpp
// reads it): the in-page check's source, the widths, the routes, the open states, each width's allowed cuts and
// sideways scrolls, and the rules between named elements.
// Run: npx tsx support/layoutScript.ts > walk.json
import { layoutFaults } from './layout'
import { LAYOUT_ROUTES, LAYOUT_RULES, LAYOUT_STATES, LAYOUT_WIDTHS, exceptionsAt } from './layoutWalk'

// The check as an expression whose value is the function. The compiler that runs this file names its inner
// functions through a helper of its own (`__name`), which the page lacks: it is given one that does nothing.
const check = `(() => { const __name = (f) => f; return ${layoutFaults.toString()} })()`

const walk = {
  check,
  widths: LAYOUT_WIDTHS,
  routes: LAYOUT_ROUTES,
  states: LAYOUT_STATES,
  rules: LAYOUT_RULES,
  exceptions: Object.fromEntries(
    LAYOUT_WIDTHS.map((width) => {
      const { cut = {}, scroll = {}, break: breaks = {} } = exceptionsAt(width)
      return [width, { cutOk: Object.keys(cut), scrollOk: Object.keys(scroll), breakOk: Object.keys(breaks) }]
    }),
  ),
}
process.stdout.write(`${JSON.stringify(walk, null, 1)}\n`)
