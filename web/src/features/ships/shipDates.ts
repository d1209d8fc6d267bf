// The ship page's date forms, in the locale "no-NO". The service writes 2000-01-01 00:00 (local time) for a time
// it does not have; that mark reads "Ukjent".
import { AGO_UNITS, howLongAgo, parseServiceTime } from '@/lib/serviceTime'

const LOCALE = 'no-NO'
const longFormat = new Intl.DateTimeFormat(LOCALE, { dateStyle: 'long', timeStyle: 'short' })
const shortFormat = new Intl.DateTimeFormat(LOCALE, { day: '2-digit', month: 'short', year: 'numeric' })

/** True for 2000-01-01 00:00 local time; seconds are not looked at. */
export function isUnknownTimeMark(date: Date): boolean {
  return (
    date.getFullYear() === 2000 &&
    date.getMonth() === 0 &&
    date.getDate() === 1 &&
    date.getHours() === 0 &&
    date.getMinutes() === 0
  )
}

function form(value: string | null | undefined, format: Intl.DateTimeFormat): string {
  if (value === null || value === undefined || value === '') return '–'
  const time = parseServiceTime(value)
  if (time === null || isUnknownTimeMark(new Date(time))) return 'Ukjent'
  return format.format(time)
}

/** Earlier names and the map footer: long date and short time. */
export const longDateTime = (value: string | null | undefined) => form(value, longFormat)

/** The ticket table: "05. des. 2026". */
export const shortDate = (value: string | null | undefined) => form(value, shortFormat)

/** Comments: "Nå nettopp", "<m> min siden", "<h> t siden", "<d> d siden", then the short form; "" when unreadable. */
export function relativeTime(value: string | null | undefined, now = Date.now()): string {
  const time = parseServiceTime(value)
  if (time === null) return ''
  return howLongAgo(time, now, { underAMinute: 'Nå nettopp', ...AGO_UNITS, weekOrOlder: () => shortDate(value) })
}
