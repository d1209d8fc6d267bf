// Dates and times the way Norwegian text writes them: "16.12.2026 kl. 09:30", "16. desember 2026 kl. 09:30".

export type NorwegianDateStyle = 'short' | 'medium' | 'long'

/** The date in the given style, " kl. " and the time in hours and minutes; null for an invalid date. */
export function norwegianDateTime(
  value: Date | number | string,
  dateStyle: NorwegianDateStyle = 'short',
): string | null {
  const date = value instanceof Date ? value : new Date(value)
  if (Number.isNaN(date.getTime())) return null
  const day = new Intl.DateTimeFormat('nb-NO', { dateStyle }).format(date)
  const time = new Intl.DateTimeFormat('nb-NO', { timeStyle: 'short' }).format(date)
  return `${day} kl. ${time}`
}
