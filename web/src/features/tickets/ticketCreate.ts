// The rules of the ticket creation form: its state, the preselected ship and default assignee, the chooser
// searches, when the form is complete, and the draft that is sent.
import { matchesPlainSearch, plainSearchQuery } from '@/lib/plainSearch'
import type { TicketDraft, TicketPriority, TicketShip, TicketUser } from './ticketTypes'

export type AssignmentMode = 'USER' | 'FIRST_AVAILABLE'

export interface TicketCreateForm {
  ship_id: number | null
  ship_name: string
  ship_uncertain: boolean
  ship_identification_info: string
  product_id: number | null
  priority: number
  assigned_user_id: number | null
  assignment_mode: AssignmentMode
  short_comment: string
  summary: string
}

export const CREATE_TEXTS = {
  load: 'Kunne ikke hente skjemadata',
  incomplete: 'Fyll ut fartøy, produkt, prioritet, ansvarlig og kort kommentar.',
  create: 'Kunne ikke opprette ticket',
} as const

export const SHORT_COMMENT_MAX = 100

export const PRIORITY_CHOICES: ReadonlyArray<{
  value: TicketPriority
  label: string
  description: string
  colour: string
  tint: string
}> = [
  { value: 1, label: 'Lav', description: 'Kan vente', colour: '#24a854', tint: '#24a85414' },
  { value: 2, label: 'Normal', description: 'Vanlig oppfølging', colour: '#2080df', tint: '#2080df14' },
  { value: 3, label: 'Høy', description: 'Bør følges opp raskt', colour: '#f2930d', tint: '#f2930d17' },
  {
    value: 4,
    label: 'Kritisk',
    description: 'Krever rask handling',
    colour: 'hsl(var(--destructive))',
    tint: 'hsl(var(--destructive) / 0.09)',
  },
]

export function emptyCreateForm(): TicketCreateForm {
  return {
    ship_id: null,
    ship_name: '',
    ship_uncertain: false,
    ship_identification_info: '',
    product_id: null,
    priority: 2,
    assigned_user_id: null,
    assignment_mode: 'USER',
    short_comment: '',
    summary: '',
  }
}

/** A whole number above 0 from the route's ship id; null for anything else. */
export function routeShipId(value: unknown): number | null {
  if (value === null || value === undefined || value === '') return null
  const n = Number(value)
  return Number.isInteger(n) && n > 0 ? n : null
}

/** The signed-in user among the support users (`is_current_user` exactly true), or none. */
export const defaultAssignee = (users: readonly TicketUser[]): TicketUser | undefined =>
  users.find((user) => user.is_current_user === true)

/** The first character of the trimmed name in upper case; "?" for an empty name. */
export function nameInitial(name: unknown): string {
  const first = [...(typeof name === 'string' ? name.trim() : '')][0]
  return first ? first.toLocaleUpperCase('nb') : '?'
}

export const shipSearchValues = (ship: TicketShip): unknown[] => [
  ship.name,
  ship.ship_id,
  ship.yard_1,
  ship.build_number_1,
  ship.yard_2,
  ship.build_number_2,
  ship.ship_owner,
]

/** The ships matching the chooser's search, in the service's order. */
export function matchingShips(ships: readonly TicketShip[], search: string): readonly TicketShip[] {
  const query = plainSearchQuery(search)
  return query ? ships.filter((ship) => matchesPlainSearch(query, shipSearchValues(ship))) : ships
}

/** The users matching the chooser's search over user name and e-mail, in the service's order. */
export function matchingUsers(users: readonly TicketUser[], search: string): readonly TicketUser[] {
  const query = plainSearchQuery(search)
  const filled = (value: unknown) => (typeof value === 'string' && value !== '' ? value : undefined)
  return query ? users.filter((user) => matchesPlainSearch(query, [filled(user.username), filled(user.email)])) : users
}

/** The most the service keeps of a ticket's summary, in characters. */
export const SUMMARY_MAX = 20_000

const count = new Intl.NumberFormat('nb-NO')

/** The summary's counter under its field: "1 234 / 20 000 tegn". */
export const summaryCounter = (summary: string) => `${count.format(summary.length)} / ${count.format(SUMMARY_MAX)} tegn`

/** Why a summary is refused at its field, or empty when it fits. */
export const summaryTooLongText = (summary: string) =>
  summary.length > SUMMARY_MAX
    ? `Oppsummeringen er for lang: høyst ${count.format(SUMMARY_MAX)} tegn, nå ${count.format(summary.length)}.`
    : ''

/**
 * What the form still lacks before a ticket can be made, in the form's order ("fartøy", "produkt", "prioritet",
 * "ansvarlig", "kort kommentar", and "kortere oppsummering" for a summary longer than the service keeps).
 */
export function missingParts(form: TicketCreateForm): string[] {
  const shipOk = (form.ship_uncertain || routeShipId(form.ship_id) !== null) && form.ship_name.trim() !== ''
  const assigneeOk = form.assignment_mode === 'FIRST_AVAILABLE' || form.assigned_user_id !== null
  const title = form.short_comment.trim().length
  const missing: [boolean, string][] = [
    [!shipOk, 'fartøy'],
    [form.product_id === null, 'produkt'],
    [![1, 2, 3, 4].includes(form.priority), 'prioritet'],
    [!assigneeOk, 'ansvarlig'],
    [title < 1 || title > SHORT_COMMENT_MAX, 'kort kommentar'],
    [form.summary.length > SUMMARY_MAX, 'kortere oppsummering'],
  ]
  return missing.filter(([lacking]) => lacking).map(([, part]) => part)
}

/** The line beside the submit button while the form is incomplete: "Mangler fartøy, produkt og kort kommentar." */
export function missingText(parts: readonly string[]): string {
  if (parts.length === 0) return ''
  const listed = parts.length === 1 ? parts[0] : `${parts.slice(0, -1).join(', ')} og ${parts[parts.length - 1]}`
  return `Mangler ${listed}.`
}

/** True when everything a ticket needs is filled in. */
export const isComplete = (form: TicketCreateForm): boolean => missingParts(form).length === 0

/** The body of `createTicket` from a complete form; the assignment mode stays in the form. */
export function buildDraft(form: TicketCreateForm): TicketDraft {
  const hints = form.ship_identification_info.trim()
  return {
    ship_id: form.ship_uncertain ? null : Number(form.ship_id),
    ship_name: form.ship_name.trim(),
    ship_uncertain: form.ship_uncertain,
    ship_identification_info: form.ship_uncertain && hints !== '' ? hints : null,
    product_id: Number(form.product_id),
    priority: form.priority as TicketPriority,
    assigned_user_id: form.assignment_mode === 'FIRST_AVAILABLE' ? null : form.assigned_user_id,
    short_comment: form.short_comment.trim(),
    summary: form.summary.trim(),
  }
}
