// The map's search box: the whole typed text is one folded pattern (blanks included, found anywhere in a name),
// giving at most 12 ships of the shown list and at most 12 yards, each only while its markers are shown.
import { foldedSearchPattern } from '@/lib/foldedSearch'
import type { ShipPosition, YardPosition } from './fleetPositions'
import { fieldText } from './mapContext'

export const MAX_SUGGESTIONS = 12

export interface MapSearchSources {
  ships: readonly ShipPosition[]
  yards: readonly YardPosition[]
  showShips: boolean
  showYards: boolean
}

export interface MapSearchSuggestions {
  ships: ShipPosition[]
  yards: YardPosition[]
}

function firstMatches<T>(rows: readonly T[], name: (row: T) => string, pattern: RegExp): T[] {
  const found: T[] = []
  for (const row of rows) {
    if (found.length >= MAX_SUGGESTIONS) break
    const text = name(row)
    if (text !== '' && pattern.test(text)) found.push(row)
  }
  return found
}

export function mapSearchSuggestions(text: string, sources: MapSearchSources): MapSearchSuggestions {
  const query = text.trim().toLocaleLowerCase('nb')
  if (query === '') return { ships: [], yards: [] }
  const pattern = foldedSearchPattern(query)
  return {
    ships: sources.showShips ? firstMatches(sources.ships, (ship) => fieldText(ship.name), pattern) : [],
    yards: sources.showYards ? firstMatches(sources.yards, (yard) => fieldText(yard.name), pattern) : [],
  }
}
