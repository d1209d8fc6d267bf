// The rows a reference table shows: the folded token search over its searched columns, then a stable sort of a
// copy by one column. The table itself never changes.
import { compareTableCells, foldedSearchPatterns, matchesSearchTokens } from '@/lib/foldedSearch'

export interface TableView<K extends string> {
  search: string
  sortKey: K
  ascending: boolean
}

export function shownRows<T extends Record<K | S, unknown>, K extends string, S extends string>(
  rows: readonly T[],
  searchKeys: readonly S[],
  view: TableView<K>,
): T[] {
  const patterns = foldedSearchPatterns(view.search)
  const kept = rows.filter((row) =>
    matchesSearchTokens(
      searchKeys.map((key) => row[key]),
      patterns,
    ),
  )
  // Array.prototype.sort is stable, so equal cells keep table order in both directions.
  return kept.sort((a, b) => compareTableCells(a[view.sortKey], b[view.sortKey], view.ascending))
}

/** A click on a sort header: the same column flips its direction, another column sorts ascending. */
export function clickSortHeader<K extends string>(view: TableView<K>, key: K): void {
  if (view.sortKey === key) {
    view.ascending = !view.ascending
  } else {
    view.sortKey = key
    view.ascending = true
  }
}
