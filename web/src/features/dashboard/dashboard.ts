// The start page's overview: the newest active tickets with their priority, responsible person and status text,
// the ship register's latest name changes and ship visits, and the relative times they are shown with.
import { serviceBody } from '@/shell/service/serviceJson'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { nameInitials } from '@/lib/initials'
import { AGO_UNITS, howLongAgo, parseServiceTime } from '@/lib/serviceTime'
import type { Ticket, TicketStatusOption, TicketUser } from '@/features/tickets/ticketTypes'

export interface TicketPriorityInfo {
  name: string
  color: string
}

export const TicketPriority: Record<number, TicketPriorityInfo> = {
  1: { name: 'Lav', color: 'hsl(142 65% 40%)' },
  2: { name: 'Normal', color: 'hsl(210 75% 50%)' },
  3: { name: 'Høy', color: 'hsl(35 90% 50%)' },
  4: { name: 'Kritisk', color: 'hsl(var(--destructive))' },
}
const UNKNOWN_PRIORITY: TicketPriorityInfo = { name: 'Ukjent', color: 'hsl(var(--muted-foreground))' }

export function ticketPriority(priority: unknown): TicketPriorityInfo {
  return (typeof priority === 'number' && TicketPriority[priority]) || UNKNOWN_PRIORITY
}

export interface DashboardTicket extends Ticket {
  priority_name: string
  priority_color: string
  responsible_name: string | null
  responsible_image: string | null
  ship_label: string
}

/** The ship name, else "Fartøy <ship_id>"; a ticket without either names no ship ("Ukjent fartøy", as the board says). */
function shipLabel(ticket: Ticket): string {
  if (ticket.ship_name) return ticket.ship_name
  const id = ticket.ship_id
  return id === null || id === undefined || String(id).trim() === '' ? 'Ukjent fartøy' : `Fartøy ${id}`
}

/** The ticket with its priority, and its responsible person: the support user it names, else its own fields. */
export function enrichTicket(ticket: Ticket, users: readonly TicketUser[]): DashboardTicket {
  const priority = ticketPriority(ticket.priority)
  const assignedId = ticket.assigned_user_id
  const user =
    assignedId !== null && assignedId !== undefined && String(assignedId) !== ''
      ? users.find((u) => Number(u.id) === Number(assignedId))
      : undefined
  return {
    ...ticket,
    priority_name: priority.name,
    priority_color: priority.color,
    responsible_name: user ? user.username : (ticket.assigned_user_name ?? null),
    responsible_image: user ? (user.image_url ?? null) : (ticket.assigned_user_image ?? null),
    ship_label: shipLabel(ticket),
  }
}

/** A time given as milliseconds or as the service's text; null when unreadable. */
const timeOf = (value: unknown): number | null =>
  typeof value === 'number' ? (Number.isFinite(value) ? value : null) : parseServiceTime(value)

export const ticketTimeValue = (ticket: Ticket) => ticket.updated_at || ticket.created_at

/** NEW then ACTIVE, enriched, newest change first (equal times keep that order), the first `count`. */
export function latestTickets(
  newTickets: readonly Ticket[],
  activeTickets: readonly Ticket[],
  users: readonly TicketUser[],
  count = 6,
): DashboardTicket[] {
  const time = (ticket: Ticket) => timeOf(ticketTimeValue(ticket)) ?? 0
  return [...newTickets, ...activeTickets]
    .map((ticket) => ({ ticket: enrichTicket(ticket, users), time: time(ticket) }))
    .sort((a, b) => b.time - a.time)
    .slice(0, count)
    .map((entry) => entry.ticket)
}

const STATUS_TABLE: Record<string, { text: string; className: string }> = {
  OPEN: { text: 'Ny', className: 'status-new' },
  IN_PROGRESS: { text: 'Pågår', className: 'status-progress' },
  WAITING_CUSTOMER: { text: 'Venter på kunde', className: 'status-waiting-customer' },
  WAITING_PARTS: { text: 'Venter på deler', className: 'status-waiting-parts' },
  NO_RESPONSE_FROM_CUSTOMER: { text: 'Ingen respons', className: 'status-no-response' },
  RESOLVED: { text: 'Løst', className: 'status-resolved' },
  CLOSED: { text: 'Lukket', className: 'status-closed' },
}

export function statusText(code: string, statuses: readonly TicketStatusOption[]): string {
  const label = statuses.find((entry) => entry.value === code)?.label
  if (typeof label === 'string' && label !== '') return label
  return STATUS_TABLE[code]?.text ?? code
}

export const statusClass = (code: string) => STATUS_TABLE[code]?.className ?? 'status-closed'

/** Day and short month, with the year when it is not the year of `now`. */
function dayAndMonth(time: number, now: number): string {
  const date = new Date(time)
  const sameYear = date.getFullYear() === new Date(now).getFullYear()
  return new Intl.DateTimeFormat('nb-NO', {
    day: 'numeric',
    month: 'short',
    ...(sameYear ? {} : { year: 'numeric' }),
  }).format(date)
}

/** "nå", "<m> min siden", "<h> t siden", "<d> d siden", then the date; "Ukjent" without a readable time. */
export function dashboardRelativeTime(value: unknown, now: number = Date.now()): string {
  const time = timeOf(value)
  if (time === null) return 'Ukjent'
  return howLongAgo(time, now, { underAMinute: 'nå', ...AGO_UNITS, weekOrOlder: (t) => dayAndMonth(t, now) })
}

/** Short date and short time, or "–" without a readable time. */
export function fullTime(value: unknown): string {
  const time = timeOf(value)
  if (time === null) return '–'
  return new Intl.DateTimeFormat('nb-NO', { dateStyle: 'short', timeStyle: 'short' }).format(new Date(time))
}

/** The first letters of the first two words, in capitals; "?" without a name. */
export const initials = nameInitials

export interface ShipNameChange {
  id: number
  ship_id: number
  old_name?: string | null
  new_name?: string | null
  yard_1?: string | null
  build_number_1?: string | number | null
  changed_at?: string | null
}

export function nameChangeYardText(change: ShipNameChange): string {
  const parts: string[] = []
  if (change.yard_1) parts.push(change.yard_1)
  if (change.build_number_1 !== null && change.build_number_1 !== undefined && change.build_number_1 !== '')
    parts.push(`BN ${change.build_number_1}`)
  return parts.join(' · ')
}

export type VisitScope = 'mine' | 'all'

export interface ShipVisit {
  id: number
  resource_id: string | number
  name?: string | null
  resource_name?: string | null
  user_name?: string | null
  started_at?: string | null
}

export const VISIT_CARDS: { scope: VisitScope; title: string; description: string }[] = [
  { scope: 'mine', title: 'Dine siste', description: 'Fartøy du nylig har besøkt' },
  { scope: 'all', title: 'Siste besøk – alle', description: 'Nylige skipsbesøk fra alle brukere' },
]

export const NAME_CHANGES_FAILED = 'Kunne ikke hente navneendringer.'
export const VISITS_FAILED = 'Kunne ikke hente skipsbesøk.'
export const VISITS_SCOPE_MISSING = 'Besøkslisten krever oppdatert støtte i serveren.'
export const VISITS_INVALID = 'Serveren returnerte en ugyldig besøksliste.'

/** The latest name changes; `data` when it is a list, else none. */
export async function fetchNameChanges(): Promise<ShipNameChange[]> {
  const body = (await serviceBody(`${API_BASE_V3}/ship/name-changes`, { notJsonText: NAME_CHANGES_FAILED })) as {
    data?: unknown
  } | null
  return Array.isArray(body?.data) ? (body.data as ShipNameChange[]) : []
}

/** The four latest ship visits of the scope, checked to be that scope's list. */
export async function fetchVisits(scope: VisitScope): Promise<ShipVisit[]> {
  const body = (await serviceBody(`${API_BASE_V3}/analytics/visits?limit=4&scope=${scope}`, {
    notJsonText: VISITS_FAILED,
    refusedText: VISITS_FAILED,
  })) as { data?: { scope?: unknown; visits?: unknown } | null } | null
  if (body?.data?.scope !== scope) throw new Error(VISITS_SCOPE_MISSING)
  if (!Array.isArray(body.data.visits)) throw new Error(VISITS_INVALID)
  return (body.data.visits as ShipVisit[]).slice(0, 4)
}
