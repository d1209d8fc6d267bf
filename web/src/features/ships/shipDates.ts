// The ship page's date forms, in the locale "no-NO". The service writes 2000-01-01 00:00 (local time) for a time
// it does not have; that mark reads "Ukjent".
import { parseServiceTime } from './shipInfo'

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
  const date = parseServiceTime(value)
  if (!date || isUnknownTimeMark(date)) return 'Ukjent'
  return format.format(date)
}

/** Earlier names and the map footer: long date and short time. */
export const longDateTime = (value: string | null | undefined) => form(value, longFormat)

/** The ticket table: "05. des. 2026". */
export const shortDate = (value: string | null | undefined) => form(value, shortFormat)

/** Comments: "Nå nettopp", "<m> min siden", "<h> t siden", "<d> d siden", then the short form; "" when unreadable. */
export function relativeTime(value: string | null | undefined, now = Date.now()): string {
  const date = parseServiceTime(value)
  if (!date) return ''
  const minutes = Math.floor((now - date.getTime()) / 60_000)
  if (minutes < 1) return 'Nå nettopp'
  if (minutes < 60) return `${minutes} min siden`
  const hours = Math.floor(minutes / 60)
  if (hours < 24) return `${hours} t siden`
  const days = Math.floor(hours / 24)
  if (days < 7) return `${days} d siden`
  return shortDate(value)
}
