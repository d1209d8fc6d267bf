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

const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/
const TIMESTAMP_TEXT = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::\d{2}(?:\.\d+)?)?$/

/**
 * A calendar date text of the service ("2026-12-16") as Norwegian text writes it ("16.12.2026"); any other text
 * unchanged.
 */
export function norwegianDateText(text: string): string {
  const match = DATE_TEXT.exec(text)
  return match ? `${match[3]}.${match[2]}.${match[1]}` : text
}

/**
 * A wall-clock time of the service without a time zone ("2026-12-16 09:05:42") as "16.12.2026 kl. 09:05", the clock
 * kept as sent; any other text unchanged.
 */
export function norwegianTimestampText(text: string): string {
  const match = TIMESTAMP_TEXT.exec(text)
  return match ? `${match[3]}.${match[2]}.${match[1]} kl. ${match[4]}:${match[5]}` : text
}
