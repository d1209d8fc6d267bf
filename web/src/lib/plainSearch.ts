// The plain search of lists and choosers: the query is found as one substring of a row's values joined by single
// blanks. Nothing is folded (a typed "o" does not find "ø") and the query is not split into words.

/** The search text trimmed and lower-cased by Norwegian rules; empty means "show everything". */
export function plainSearchQuery(text: string): string {
  return text.trim().toLocaleLowerCase('nb')
}

/**
 * A row's searchable text: its values joined by single blanks and lower-cased. Texts are taken as they are
 * (empty ones included), numbers as their decimal text; absent and other values are left out.
 */
export function plainSearchText(values: readonly unknown[]): string {
  const parts: string[] = []
  for (const value of values) {
    if (typeof value === 'string') parts.push(value)
    else if (typeof value === 'number' && Number.isFinite(value)) parts.push(String(value))
  }
  return parts.join(' ').toLocaleLowerCase('nb')
}

/** True when the query (from `plainSearchQuery`) is empty or occurs in the row's joined values. */
export function matchesPlainSearch(query: string, values: readonly unknown[]): boolean {
  return query === '' || plainSearchText(values).includes(query)
}
