// Filtering and grouping the ship search's list: 10,000 and 100,000 ships of the stand-in's seeded sample, a
// two-token search. Per size it reports, as the median of the rounds (V8 in Node, the engine of the page's
// Chromium):
//   first search   the list's one-time preparation (order by id, each ship's searched text, yard and owner groups)
//                  plus the search itself: what the first keystroke after a new list costs
//   keystroke      one search on a prepared list: the ship filter and both group filters
// Run with bench/ship-cache/run filter.
import { performance } from 'node:perf_hooks'
import { shipsOf } from '../../e2e/standin/areas/ships'
import { filterGroups, filterShips, type ShipListItem } from '../../web/src/features/ships/shipList'

const ROUNDS = Number(process.argv[2] ?? 15)
const SEARCHES = ['fjord 1', 'ørn 12', 'kyst sæbø', 'alfa 12']
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

function searchAll(list: ShipListItem[], text: string): number {
  return (
    filterShips(list, text).length +
    filterGroups(list, 'verft', text).length +
    filterGroups(list, 'rederi', text).length
  )
}

for (const size of [10_000, 100_000]) {
  const firsts: number[] = []
  const keystrokes: number[] = []
  let found = 0
  for (let round = 0; round < ROUNDS; round++) {
    // A fresh copy: the preparation is kept per list, as the page keeps it per loaded list.
    const list = shipsOf(size).map((ship) => ({
      ...ship,
    })) as unknown as ShipListItem[]
    let start = performance.now()
    found = searchAll(list, SEARCHES[0])
    firsts.push(performance.now() - start)
    for (const text of SEARCHES.slice(1)) {
      start = performance.now()
      searchAll(list, text)
      keystrokes.push(performance.now() - start)
    }
  }
  console.log(
    `${size.toLocaleString('en')} ships: first search ${median(firsts).toFixed(1)} ms, keystroke ${median(keystrokes).toFixed(1)} ms ` +
      `(median of ${ROUNDS} rounds; "${SEARCHES[0]}" finds ${found} entries)`,
  )
}
