// The ship list of the search page: its rows, the token filter over their searched fields, the yard and owner
// groups, and the texts of the cards and the result count. Work that depends only on the loaded list (the order
// by id, each ship's searched text, the groups) is done once per list, so typing only runs the patterns.
import { foldedSearchPatterns, matchesSearchTokens } from '@/lib/foldedSearch'

export interface ShipListItem {
  ship_id: number
  name?: string | null
  img_url?: string | null
  yard?: string | null
  build_number?: string | null
  yard_2?: string | null
  build_number_2?: string | null
  ship_owner?: string | null
  mmsi?: number | string | null
  call_sign?: string | null
  imo?: number | string | null
  prev_names?: { name?: string | null }[] | null
}

export interface ShipGroupEntry {
  name: string
  count: number
}

export type SearchTab = 'skip' | 'verft' | 'rederi'

export const PAGE_SIZE = 200
/** The project's own picture for a ship without one (or whose picture fails to load). */
export const PLACEHOLDER_PICTURE = '/images/zelmo_catamaran.png'
/** How near the end of the list (in px) the next page of cards is added. */
export const LOAD_MORE_DISTANCE = 500

function fieldText(value: unknown): string | null {
  if (typeof value === 'string') return value
  if (typeof value === 'number' && Number.isFinite(value)) return String(value)
  return null
}

/** The ship's searched fields joined by line breaks; a pattern never spans two, since no token holds a blank. */
export function shipSearchText(ship: ShipListItem): string {
  const fields: unknown[] = [
    ship.name,
    ship.yard,
    ship.yard_2,
    ship.build_number,
    ship.build_number_2,
    ship.ship_owner,
    ship.mmsi,
    ship.call_sign,
    ship.imo,
  ]
  if (Array.isArray(ship.prev_names)) for (const earlier of ship.prev_names) fields.push(earlier?.name)
  return fields
    .map(fieldText)
    .filter((text): text is string => text !== null)
    .join('\n')
}

interface PreparedList {
  /** By `ship_id`, largest first; equal ids keep their list order. */
  byId: { ship: ShipListItem; text: string }[]
  yards: ShipGroupEntry[]
  owners: ShipGroupEntry[]
}

const prepared = new WeakMap<readonly ShipListItem[], PreparedList>()
const collator = new Intl.Collator('nb')

function idOrder(ship: ShipListItem): number {
  const id = Number(ship.ship_id)
  return Number.isFinite(id) ? id : -Infinity
}

function countNames(names: Iterable<unknown>): ShipGroupEntry[] {
  const counts = new Map<string, number>()
  for (const name of names) {
    if (typeof name !== 'string') continue
    const trimmed = name.trim()
    if (trimmed) counts.set(trimmed, (counts.get(trimmed) ?? 0) + 1)
  }
  return [...counts]
    .map(([name, count]) => ({ name, count }))
    .sort((a, b) => b.count - a.count || collator.compare(a.name, b.name))
}

function prepare(ships: readonly ShipListItem[]): PreparedList {
  let list = prepared.get(ships)
  if (!list) {
    const byId = ships
      .map((ship) => ({ ship, text: shipSearchText(ship), order: idOrder(ship) }))
      .sort((a, b) => b.order - a.order)
    list = {
      byId,
      yards: countNames(ships.flatMap((ship) => [ship.yard, ship.yard_2])),
      owners: countNames(ships.map((ship) => ship.ship_owner)),
    }
    prepared.set(ships, list)
  }
  return list
}

/** The ships in which every token of the search text is found (in any searched field), largest `ship_id` first. */
export function filterShips(ships: readonly ShipListItem[], searchText: string): ShipListItem[] {
  const patterns = foldedSearchPatterns(searchText)
  const { byId } = prepare(ships)
  if (patterns.length === 0) return byId.map((entry) => entry.ship)
  return byId.filter((entry) => matchesSearchTokens([entry.text], patterns)).map((entry) => entry.ship)
}

/** The yards (`yard` and `yard_2`) or owners of the whole list, most ships first, then by name; then filtered. */
export function filterGroups(
  ships: readonly ShipListItem[],
  kind: 'verft' | 'rederi',
  searchText: string,
): ShipGroupEntry[] {
  const list = prepare(ships)
  const entries = kind === 'verft' ? list.yards : list.owners
  const patterns = foldedSearchPatterns(searchText)
  if (patterns.length === 0) return entries
  return entries.filter((entry) => matchesSearchTokens([entry.name], patterns))
}

/** "<yard> · Byggenr. <number>", the yard alone, "Byggenr. <number>" alone, or null when both are empty. */
export function yardLine(yard: unknown, buildNumber: unknown): string | null {
  const name = typeof yard === 'string' ? yard.trim() : ''
  const number = fieldText(buildNumber)?.trim() ?? ''
  if (name && number) return `${name} · Byggenr. ${number}`
  if (name) return name
  if (number) return `Byggenr. ${number}`
  return null
}

/** The word after the result count. */
export function countWord(tab: SearchTab, count: number): string {
  if (tab === 'skip') return 'skip'
  if (tab === 'verft') return 'verft'
  return count === 1 ? 'rederi' : 'rederier'
}

export function tabFromQuery(type: unknown): SearchTab {
  return type === 'verft' || type === 'rederi' ? type : 'skip'
}

/** Whether one more page of cards should be shown after a scroll of the list. */
export function shouldShowMore(
  scroll: { scrollHeight: number; scrollTop: number; clientHeight: number },
  loading: boolean,
  shown: number,
  matching: number,
): boolean {
  if (loading || shown >= matching) return false
  return scroll.scrollHeight - scroll.scrollTop - scroll.clientHeight <= LOAD_MORE_DISTANCE
}
