// Texts of the ticket page (also used by its updates thread): times, user names and initials, status labels and
// classes, activity signs and sentences, the ship's registered systems, and the checks on outside values that are
// put into styles and links.
import type { TicketActivity, TicketDocument, TicketStatusOption, TicketUser } from './ticketTypes'
import { nameInitials } from '@/lib/initials'
import { AGO_UNITS, howLongAgo, parseServiceTime } from '@/lib/serviceTime'

const dateTimeFormat = new Intl.DateTimeFormat('nb-NO', { dateStyle: 'medium', timeStyle: 'short' })

/** Date and time, nb-NO medium date and short time; "–" when missing or unreadable. */
export function ticketDateTime(value: unknown): string {
  const ms = parseServiceTime(value)
  return ms === null ? '–' : dateTimeFormat.format(ms)
}

/** How long ago, in whole minutes, hours or days; the date and time from 7 days on; "–" when unreadable. */
export function ticketTimeAgo(value: unknown, now: number = Date.now()): string {
  const ms = parseServiceTime(value)
  if (ms === null) return '–'
  return howLongAgo(ms, now, { underAMinute: 'nå nettopp', ...AGO_UNITS, weekOrOlder: dateTimeFormat.format })
}

const filled = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null)

/** The value when it is a non-empty text, else the fallback. */
export const textOr = (value: unknown, fallback: string): string => filled(value) ?? fallback

/** A user's shown name: `name`, `full_name`, `username`, else "Ukjent bruker"; empty without a user. */
export function userDisplayName(user: Partial<TicketUser> | null | undefined): string {
  if (!user) return ''
  return filled(user.name) ?? filled(user.full_name) ?? filled(user.username) ?? 'Ukjent bruker'
}

/** The first letters of a name's first two words, in upper case; "?" for an empty name. */
export const userInitials = nameInitials

const PAGE_STATUS_LABELS: Readonly<Record<string, string>> = {
  OPEN: 'Åpen',
  IN_PROGRESS: 'Pågår',
  WAITING_CUSTOMER: 'Venter på kunde',
  WAITING_PARTS: 'Venter på deler',
  RESOLVED: 'Løst',
  CLOSED: 'Lukket',
}

/** The page's label of a status: its own table, then the service's list, then the code itself. */
export function ticketStatusLabel(status: string, statuses: readonly TicketStatusOption[]): string {
  return PAGE_STATUS_LABELS[status] ?? statuses.find((option) => option.value === status)?.label ?? status
}

const STATUS_CLASSES: Readonly<Record<string, string>> = {
  OPEN: 'status-open',
  IN_PROGRESS: 'status-progress',
  WAITING_CUSTOMER: 'status-customer',
  WAITING_PARTS: 'status-parts',
  RESOLVED: 'status-resolved',
  CLOSED: 'status-closed',
}

/** The colour class of a status; none for an empty status. */
export function ticketStatusClass(status: string | null | undefined): string | undefined {
  if (!status) return undefined
  return STATUS_CLASSES[status] ?? 'status-default'
}

const dash = (value: unknown) => filled(value) ?? '–'
const none = (value: unknown) => filled(value) ?? 'ingen'

const ACTIVITY: Readonly<Record<string, [string, (entry: TicketActivity) => string]>> = {
  CREATED: ['+', () => 'opprettet ticketen'],
  STATUS_CHANGED: ['S', (e) => `endret status fra ${dash(e.old_value)} til ${dash(e.new_value)}`],
  ASSIGNEE_CHANGED: ['A', (e) => `endret ansvarlig til ${none(e.new_value)}`],
  PRODUCT_CHANGED: ['P', (e) => `endret system til ${none(e.new_value)}`],
  COMMENT_CREATED: ['M', () => 'skrev en oppdatering'],
  COMMENT_UPDATED: ['E', () => 'redigerte en oppdatering'],
  COMMENT_DELETED: ['\u2212', () => 'slettet en oppdatering'],
  IMAGE_UPLOADED: ['B', () => 'la til et bilde'],
  RESOLVED: ['✓', () => 'markerte ticketen som løst'],
  REOPENED: ['↻', () => 'åpnet ticketen igjen'],
  CLOSED: ['×', () => 'lukket ticketen'],
}

export const activitySign = (action: string): string => ACTIVITY[action]?.[0] ?? '•'

/** The entry's own description, else the sentence of its code, else the code. */
export function activityText(entry: TicketActivity): string {
  const own = filled(entry.description)
  if (own) return own
  const known = ACTIVITY[entry.action]
  return known ? known[1](entry) : String(entry.action)
}

/** The 15 newest entries, newest first; unreadable times count as 0 and equal times keep the service's order. */
export function recentActivity(entries: readonly TicketActivity[], limit = 15): TicketActivity[] {
  return entries
    .map((entry, index) => ({ entry, index, time: parseServiceTime(entry.created_at) ?? 0 }))
    .sort((a, b) => b.time - a.time || a.index - b.index)
    .slice(0, limit)
    .map(({ entry }) => entry)
}

/** The ship's registered systems from `po_array` (JSON text or list): each `produkt` trimmed, once, in order. */
export function registeredSystems(poArray: unknown): string[] {
  if (poArray === null || poArray === undefined || poArray === '') return []
  let items: unknown = poArray
  if (typeof poArray === 'string') {
    try {
      items = JSON.parse(poArray)
    } catch {
      return []
    }
  }
  if (!Array.isArray(items)) return []
  const systems: string[] = []
  for (const item of items) {
    if (item === null || typeof item !== 'object') {
      if (item === null) return []
      continue
    }
    const product = (item as Record<string, unknown>).produkt
    if (product === undefined || product === null) continue
    if (typeof product !== 'string') return []
    const name = product.trim()
    if (name !== '' && !systems.includes(name)) systems.push(name)
  }
  return systems
}

/** A CSS colour value the browser accepts, else null (treated like a missing colour). */
export function cssColour(value: unknown): string | null {
  if (typeof value !== 'string' || value.trim() === '') return null
  const css = globalThis.CSS
  if (typeof css?.supports !== 'function') return null
  return css.supports('color', value) ? value : null
}

/** A document's address when it is an absolute http(s) address; anything else cannot be opened. */
export function documentUrl(document: Pick<TicketDocument, 'url'>): string | null {
  const url = document.url
  if (typeof url !== 'string' || url.trim() === '') return null
  try {
    const parsed = new URL(url)
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? url : null
  } catch {
    return null
  }
}

/** The line under a document's title. */
export function documentSubtitle(document: TicketDocument): string {
  return filled(document.description) ?? filled(document.file_name) ?? filled(document.type) ?? 'Dokument'
}
