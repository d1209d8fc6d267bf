// The company service's times: one parser for the texts it writes, and one "how long ago" ladder that each page
// words its own way.

/** "YYYY-MM-DD HH:MM…": the service's own form, with a blank where ISO 8601 has its "T". */
const SERVICE_FORM = /^\d{4}-\d\d-\d\d \d/

export interface ServiceTimeOptions {
  /** The service's own form (a blank, no "T") names a UTC time rather than a local one. */
  blankFormIsUtc?: boolean
}

/**
 * Milliseconds since the epoch of a time text: the service's "YYYY-MM-DD HH:MM:SS" (local time unless the option
 * says UTC), ISO 8601 (a "T" time without a zone is local), or any other form the browser's date parser reads.
 * Null for anything else: not a text, blank, or unreadable. Each caller decides what such a time means.
 */
export function parseServiceTime(value: unknown, options: ServiceTimeOptions = {}): number | null {
  if (typeof value !== 'string' || value.trim() === '') return null
  const text = SERVICE_FORM.test(value) ? value.replace(' ', 'T') + (options.blankFormIsUtc ? 'Z' : '') : value
  const time = Date.parse(text)
  return Number.isFinite(time) ? time : null
}

/** The words of one page's "how long ago": a count of each unit in its own phrase. */
export interface AgeWords {
  /** Under a minute: one text, or a phrase counting the seconds. */
  underAMinute: string | ((seconds: number) => string)
  minutes: (count: number) => string
  hours: (count: number) => string
  days: (count: number) => string
  /** From seven days on, the text of the time itself; without it the days go on counting. */
  weekOrOlder?: (time: number) => string
}

/** The phrases "<n> min siden", "<n> t siden" and "<n> d siden" that most pages share. */
export const AGO_UNITS: Pick<AgeWords, 'minutes' | 'hours' | 'days'> = {
  minutes: (count) => `${count} min siden`,
  hours: (count) => `${count} t siden`,
  days: (count) => `${count} d siden`,
}

/** How long before `now` the time `time` was, in whole units (a time after `now` counts as none), in `words`. */
export function howLongAgo(time: number, now: number, words: AgeWords): string {
  const seconds = Math.max(0, Math.floor((now - time) / 1000))
  if (seconds < 60) return typeof words.underAMinute === 'string' ? words.underAMinute : words.underAMinute(seconds)
  const minutes = Math.floor(seconds / 60)
  if (minutes < 60) return words.minutes(minutes)
  const hours = Math.floor(minutes / 60)
  if (hours < 24) return words.hours(hours)
  const days = Math.floor(hours / 24)
  if (days >= 7 && words.weekOrOlder) return words.weekOrOlder(time)
  return words.days(days)
}
