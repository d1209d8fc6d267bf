// The page's folded search: typed text split into tokens, each token turned into a pattern that treats the
// Norwegian letters and their spelled-out forms alike, and the rules tables use to filter and sort their rows.

const FOLDED_GROUPS: Record<string, string> = {
  o: '(?:o|ø|oe)',
  ø: '(?:o|ø|oe)',
  a: '(?:a|å|aa)',
  å: '(?:a|å|aa)',
  æ: '(?:æ|a|e|ae)',
}
const PATTERN_OPERATORS = new Set(['.', '*', '+', '?', '^', '$', '{', '}', '(', ')', '|', '[', ']', '\\'])

/** The search text trimmed, in lower case and split at runs of whitespace; empty pieces dropped. */
export function searchTokens(text: string): string[] {
  return text
    .trim()
    .toLocaleLowerCase('nb')
    .split(/\s+/)
    .filter((token) => token !== '')
}

/** An unanchored, case-insensitive pattern for one token: o/ø, a/å and æ folded, every other character literal. */
export function foldedSearchPattern(token: string): RegExp {
  let source = ''
  for (const char of token) {
    const group = FOLDED_GROUPS[char.toLocaleLowerCase('nb')]
    if (group) source += group
    else source += PATTERN_OPERATORS.has(char) ? `\\${char}` : char
  }
  return new RegExp(source, 'iu')
}

/** One pattern per token of the search text; none for a blank text. */
export function foldedSearchPatterns(text: string): RegExp[] {
  return searchTokens(text).map(foldedSearchPattern)
}

function cellText(cell: unknown): string | null {
  if (typeof cell === 'string') return cell
  if (typeof cell === 'number' && Number.isFinite(cell)) return String(cell)
  return null
}

/**
 * True when every pattern is found in at least one of the row's searched cells (different patterns may match
 * different cells). Texts are searched as they are, numbers as their decimal text; other cells match nothing.
 * Without patterns every row matches.
 */
export function matchesSearchTokens(cells: readonly unknown[], patterns: readonly RegExp[]): boolean {
  const texts = cells.map(cellText).filter((text): text is string => text !== null)
  return patterns.every((pattern) => texts.some((text) => pattern.test(text)))
}

const collator = new Intl.Collator('nb', { numeric: true, sensitivity: 'base' })

const isEmptyCell = (value: unknown) => value === undefined || value === null || value === ''

/**
 * Orders two cells of a sortable table column. Empty cells (absent, null, "") come last in both directions; two
 * numbers compare by value; anything else as text in Norwegian collation, digit runs by value, case ignored.
 * Equal cells give 0, so a stable sort keeps their table order in both directions.
 */
export function compareTableCells(a: unknown, b: unknown, ascending: boolean): number {
  const aEmpty = isEmptyCell(a)
  const bEmpty = isEmptyCell(b)
  if (aEmpty || bEmpty) return aEmpty === bEmpty ? 0 : aEmpty ? 1 : -1
  const order = typeof a === 'number' && typeof b === 'number' ? a - b : collator.compare(String(a), String(b))
  if (order === 0) return 0
  return ascending ? order : -order
}
