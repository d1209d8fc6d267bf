// The ticket board's logic on the loaded lists: merge, labels, tab split, search, only-mine, sort orders,
// groupings, times, initials, the mention badge and the stored view choices. The view only renders its results.
import { plainSearchQuery, plainSearchText } from '@/lib/plainSearch'
import { nameInitials } from '@/lib/initials'
import { parseServiceTime } from '@/lib/serviceTime'
import {
  isArchivedStatus,
  TICKET_PRIORITY_LABELS,
  type Ticket,
  type TicketPriority,
  type TicketShip,
  type TicketStatusOption,
  type TicketUser,
} from './ticketTypes'

export type BoardTab = 'OPEN' | 'ARCHIVE'
export type BoardGrouping = 'none' | 'status' | 'ship' | 'user'
export type BoardSorting = 'updated' | 'priority' | 'oldest' | 'ship'

export interface TicketBoardPreferences {
  selectedTab: BoardTab
  searchText: string
  grouping: BoardGrouping
  sorting: BoardSorting
  onlyMine: boolean
}

export const BOARD_PREFERENCES_KEY = 'zelmo:support:preferences:v1'
export const MAX_STORED_SEARCH = 1000

export const DEFAULT_BOARD_PREFERENCES: Readonly<TicketBoardPreferences> = {
  selectedTab: 'OPEN',
  searchText: '',
  grouping: 'none',
  sorting: 'updated',
  onlyMine: false,
}

const TABS: readonly BoardTab[] = ['OPEN', 'ARCHIVE']
const GROUPINGS: readonly BoardGrouping[] = ['none', 'status', 'ship', 'user']
const SORTINGS: readonly BoardSorting[] = ['priority', 'updated', 'oldest', 'ship']

export const BOARD_STATUS_LABELS: Readonly<Record<string, string>> = {
  OPEN: 'Ny',
  IN_PROGRESS: 'Pågår',
  WAITING_CUSTOMER: 'Venter på kunde',
  WAITING_PARTS: 'Venter på deler',
  NO_RESPONSE_FROM_CUSTOMER: 'Ingen respons',
  RESOLVED: 'Løst',
  CLOSED: 'Lukket',
}

const MUTED = 'hsl(var(--muted-foreground))'
const BOARD_STATUS_COLOURS: Readonly<Record<string, string>> = {
  OPEN: 'hsl(205 85% 56%)',
  IN_PROGRESS: 'hsl(187 78% 48%)',
  WAITING_CUSTOMER: 'hsl(39 92% 54%)',
  WAITING_PARTS: 'hsl(270 75% 66%)',
  NO_RESPONSE_FROM_CUSTOMER: 'hsl(var(--destructive))',
  RESOLVED: 'hsl(var(--success))',
  CLOSED: MUTED,
}

const PRIORITY_COLOURS: Readonly<Record<number, string>> = {
  1: 'hsl(142 65% 40%)',
  2: 'hsl(210 75% 50%)',
  3: 'hsl(35 90% 50%)',
  4: 'hsl(var(--destructive))',
}

export const boardStatusColour = (status: unknown): string =>
  (typeof status === 'string' && BOARD_STATUS_COLOURS[status]) || MUTED

export const priorityColour = (priority: unknown): string =>
  (typeof priority === 'number' && PRIORITY_COLOURS[priority]) || PRIORITY_COLOURS[2]

export const priorityLabel = (priority: unknown): string =>
  (typeof priority === 'number' && TICKET_PRIORITY_LABELS[priority as TicketPriority]) || 'Ukjent'

/** The group header's bar colour. */
export function groupColour(key: string): string {
  if (key === 'OPEN' || key === 'IN_PROGRESS') return BOARD_STATUS_COLOURS[key]
  return 'hsl(var(--primary))'
}

/** A text with something in it, else null: a missing or empty value counts as absent. */
function present(value: unknown): string | null {
  if (typeof value === 'string') return value === '' ? null : value
  if (typeof value === 'number' && Number.isFinite(value)) return String(value)
  return null
}

const numericKey = (value: unknown): number | null => {
  if (value === null || value === undefined || value === '') return null
  const n = Number(value)
  return Number.isFinite(n) ? n : null
}

/** A time text's instant in milliseconds; 0 when absent or unreadable. */
export function timeValue(text: unknown): number {
  return parseServiceTime(text) ?? 0
}

/** The change time: `updated_at` when readable, else `created_at`. */
export function changeTimeText(ticket: Ticket): string | null | undefined {
  return timeValue(ticket.updated_at) !== 0 ? ticket.updated_at : ticket.created_at
}

/**
 * The three lists joined in order, one entry per `id`: a ticket keeps the place of its first occurrence and
 * takes the content of its last one.
 */
export function mergeTicketLists(lists: readonly (readonly Ticket[])[]): Ticket[] {
  const byId = new Map<string, Ticket>()
  for (const list of lists) {
    for (const ticket of list) {
      const n = numericKey(ticket.id)
      byId.set(n === null ? `raw:${String(ticket.id)}` : String(n), ticket)
    }
  }
  return [...byId.values()]
}

export interface BoardLookups {
  ships: Map<number, TicketShip>
  users: Map<number, TicketUser>
  statusLabels: Map<string, string>
  currentUser: TicketUser | null
}

export function boardLookups(
  ships: readonly TicketShip[],
  users: readonly TicketUser[],
  statuses: readonly TicketStatusOption[],
): BoardLookups {
  const shipMap = new Map<number, TicketShip>()
  for (const ship of ships) {
    const key = numericKey(ship?.ship_id)
    if (key !== null && !shipMap.has(key)) shipMap.set(key, ship)
  }
  const userMap = new Map<number, TicketUser>()
  for (const user of users) {
    const key = numericKey(user?.id)
    if (key !== null && !userMap.has(key)) userMap.set(key, user)
  }
  const statusLabels = new Map<string, string>()
  for (const option of statuses) {
    if (typeof option?.value === 'string' && typeof option.label === 'string' && !statusLabels.has(option.value))
      statusLabels.set(option.value, option.label)
  }
  const currentUser = users.find((user) => user?.is_current_user === true) ?? null
  return { ships: shipMap, users: userMap, statusLabels, currentUser }
}

/** A ticket with every value the board derives from it, worked out once per load. */
export interface BoardRow {
  ticket: Ticket
  archived: boolean
  shipLabel: string
  assigneeLabel: string
  assigneePicture: string | null
  statusLabel: string
  statusColour: string
  changeTime: string | null
  changeValue: number
  createdValue: number
  priorityValue: number | null
  searchText: string
}

export function boardRow(ticket: Ticket, lookups: BoardLookups): BoardRow {
  const shipKey = numericKey(ticket.ship_id)
  const ship = shipKey === null ? undefined : lookups.ships.get(shipKey)
  const userKey = numericKey(ticket.assigned_user_id)
  const user = userKey === null ? undefined : lookups.users.get(userKey)
  const shipLabel = present(ship?.name) ?? present(ticket.ship_name) ?? 'Ukjent fartøy'
  const assigneeLabel = present(user?.username) ?? present(ticket.assigned_user_name) ?? 'Ikke tildelt'
  const status = typeof ticket.status === 'string' ? ticket.status : ''
  const statusLabel =
    present(lookups.statusLabels.get(status)) ?? BOARD_STATUS_LABELS[status] ?? present(ticket.status) ?? ''
  const change = changeTimeText(ticket)
  const values = [
    ticket.ticket_number,
    ticket.short_comment,
    ticket.summary,
    shipLabel,
    ship?.ship_owner,
    ship?.yard_1,
    ship?.build_number_1,
    ship?.yard_2,
    ship?.build_number_2,
    ticket.product_name,
    assigneeLabel,
    statusLabel,
  ].map((value) => present(value) ?? '')
  return {
    ticket,
    archived: isArchivedStatus(ticket.status),
    shipLabel,
    assigneeLabel,
    assigneePicture: present(user?.image_url) ?? present(ticket.assigned_user_image),
    statusLabel,
    statusColour: boardStatusColour(ticket.status),
    changeTime: typeof change === 'string' ? change : null,
    changeValue: timeValue(change),
    createdValue: timeValue(ticket.created_at),
    priorityValue: typeof ticket.priority === 'number' && !Number.isNaN(ticket.priority) ? ticket.priority : null,
    searchText: plainSearchText(values),
  }
}

/** True while the search text (blanks alone included) or only-mine filters the list. */
export const filterActive = (searchText: string, onlyMine: boolean) => searchText !== '' || onlyMine

export function passesOnlyMine(row: BoardRow, currentUser: TicketUser | null): boolean {
  if (!currentUser) return false
  const assigned = row.ticket.assigned_user_id
  if (assigned === null || assigned === undefined) return true
  return numericKey(assigned) !== null && numericKey(assigned) === numericKey(currentUser.id)
}

const collator = new Intl.Collator('nb')
const byId = (a: BoardRow, b: BoardRow) => (Number(a.ticket.id) || 0) - (Number(b.ticket.id) || 0)
/** Newest first, with unknown times (0) last. */
const newestFirst = (a: number, b: number) => (a === b ? 0 : a === 0 ? 1 : b === 0 ? -1 : b - a)

const COMPARATORS: Record<BoardSorting, (a: BoardRow, b: BoardRow) => number> = {
  updated: (a, b) => newestFirst(a.changeValue, b.changeValue) || byId(a, b),
  priority: (a, b) => {
    const p = a.priorityValue !== null && b.priorityValue !== null ? b.priorityValue - a.priorityValue : 0
    return p || newestFirst(a.changeValue, b.changeValue) || byId(a, b)
  },
  oldest: (a, b) => a.createdValue - b.createdValue || byId(a, b),
  ship: (a, b) => collator.compare(a.shipLabel, b.shipLabel) || byId(a, b),
}

export interface TicketGroup {
  key: string
  label: string
  tickets: BoardRow[]
}

export interface BoardView {
  openCount: number
  archiveCount: number
  inTab: number
  shown: number
  groups: TicketGroup[]
}

export interface BoardViewInput {
  rows: readonly BoardRow[]
  currentUser: TicketUser | null
  selectedTab: BoardTab
  searchText: string
  grouping: BoardGrouping
  sorting: BoardSorting
  onlyMine: boolean
}

function groupRows(rows: BoardRow[], grouping: BoardGrouping, tab: BoardTab): TicketGroup[] {
  if (grouping === 'none')
    return [{ key: 'ALL', label: tab === 'OPEN' ? 'Åpne tickets' : 'Løst og lukket', tickets: rows }]
  if (grouping === 'status') {
    if (tab === 'ARCHIVE') return [{ key: 'ARCHIVE', label: 'Løst og lukket', tickets: rows }]
    return [
      { key: 'OPEN', label: 'Nye tickets', tickets: rows.filter((row) => row.ticket.status === 'OPEN') },
      { key: 'IN_PROGRESS', label: 'Pågående tickets', tickets: rows.filter((row) => row.ticket.status !== 'OPEN') },
    ]
  }
  const groups = new Map<string, TicketGroup>()
  for (const row of rows) {
    const id = numericKey(grouping === 'ship' ? row.ticket.ship_id : row.ticket.assigned_user_id)
    const key = grouping === 'ship' ? `ship:${id ?? 'none'}` : `user:${id ?? 'none'}`
    let group = groups.get(key)
    if (!group) {
      group = { key, label: grouping === 'ship' ? row.shipLabel : row.assigneeLabel, tickets: [] }
      groups.set(key, group)
    }
    group.tickets.push(row)
  }
  // A stable sort keeps groups with equal labels in the order of their first tickets.
  return [...groups.values()].sort((a, b) => collator.compare(a.label, b.label))
}

export interface SortedTab {
  openCount: number
  archiveCount: number
  /** The selected tab's tickets in the chosen order. */
  rows: BoardRow[]
}

/**
 * The selected tab's tickets, sorted. Filtering keeps this order, so a search keystroke needs no new sort: the
 * board works this out again only when the list, the tab or the sorting changes.
 */
export function sortedTabRows(rows: readonly BoardRow[], tab: BoardTab, sorting: BoardSorting): SortedTab {
  let openCount = 0
  let archiveCount = 0
  const wantArchive = tab === 'ARCHIVE'
  const inTab: BoardRow[] = []
  for (const row of rows) {
    if (row.archived) archiveCount++
    else openCount++
    if (row.archived === wantArchive) inTab.push(row)
  }
  inTab.sort(COMPARATORS[sorting])
  return { openCount, archiveCount, rows: inTab }
}

export interface FilterInput {
  currentUser: TicketUser | null
  selectedTab: BoardTab
  searchText: string
  grouping: BoardGrouping
  onlyMine: boolean
}

/** The search and only-mine filters over a sorted tab, then the groups. */
export function filteredView(sorted: SortedTab, input: FilterInput): BoardView {
  const query = plainSearchQuery(input.searchText)
  const shown = sorted.rows.filter(
    (row) =>
      (query === '' || row.searchText.includes(query)) && (!input.onlyMine || passesOnlyMine(row, input.currentUser)),
  )
  return {
    openCount: sorted.openCount,
    archiveCount: sorted.archiveCount,
    inTab: sorted.rows.length,
    shown: shown.length,
    groups: groupRows(shown, input.grouping, input.selectedTab),
  }
}

/** The board as shown: counts, and the selected tab's tickets filtered, sorted and grouped. */
export function boardView(input: BoardViewInput): BoardView {
  return filteredView(sortedTabRows(input.rows, input.selectedTab, input.sorting), input)
}

const relativeFormat = new Intl.RelativeTimeFormat('nb-NO', { numeric: 'always', style: 'long' })
const absoluteFormat = new Intl.DateTimeFormat('nb-NO', { dateStyle: 'short', timeStyle: 'short' })

const RELATIVE_STEPS: ReadonlyArray<[number, Intl.RelativeTimeFormatUnit, number]> = [
  [3_600, 'minute', 60],
  [86_400, 'hour', 3_600],
  [2_592_000, 'day', 86_400],
  [31_536_000, 'month', 2_592_000],
  [Infinity, 'year', 31_536_000],
]

/** The small relative text under a time cell, against the board clock; empty for an absent or unreadable time. */
export function boardRelativeTime(text: unknown, clock: number): string {
  const instant = timeValue(text)
  if (instant === 0) return ''
  const d = (instant - clock) / 1000
  const a = Math.abs(d)
  if (a < 60) return d > 0 ? 'om et øyeblikk' : 'nettopp'
  const [, unit, size] = RELATIVE_STEPS.find(([limit]) => a < limit)!
  return relativeFormat.format(Math.trunc(d / size), unit)
}

/** The absolute time of a cell, local time zone; "Ukjent dato" for an absent or unreadable time. */
export function boardAbsoluteTime(text: unknown): string {
  const instant = timeValue(text)
  return instant === 0 ? 'Ukjent dato' : absoluteFormat.format(instant)
}

/** The assignee's initials: "?" when unassigned, else the first letters of the first two words. */
export const boardInitials = (label: string): string => (label === 'Ikke tildelt' ? '?' : nameInitials(label))

/** The mention badge of a row, or null: only a positive safe integer counts. */
export function mentionBadge(count: unknown): { text: string; label: string } | null {
  if (typeof count !== 'number' || !Number.isSafeInteger(count) || count <= 0) return null
  return { text: count > 99 ? '99+' : String(count), label: `${count} uleste tagginger` }
}

/** The stored view choices, field by field; anything unreadable keeps its default. */
export function readBoardPreferences(stored: string | null): TicketBoardPreferences {
  const result = { ...DEFAULT_BOARD_PREFERENCES }
  let value: unknown
  try {
    value = stored === null ? null : JSON.parse(stored)
  } catch {
    return result
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return result
  const record = value as Record<string, unknown>
  const oneOf = <T extends string>(field: unknown, allowed: readonly T[]): T | undefined =>
    allowed.includes(field as T) ? (field as T) : undefined
  result.selectedTab = oneOf(record.selectedTab, TABS) ?? result.selectedTab
  result.grouping = oneOf(record.grouping, GROUPINGS) ?? result.grouping
  result.sorting = oneOf(record.sorting, SORTINGS) ?? result.sorting
  if (typeof record.searchText === 'string') result.searchText = record.searchText.slice(0, MAX_STORED_SEARCH)
  if (typeof record.onlyMine === 'boolean') result.onlyMine = record.onlyMine
  return result
}

/** The record as written: exactly the five keys in their order. */
export function boardPreferencesJson(preferences: TicketBoardPreferences): string {
  const { selectedTab, searchText, grouping, sorting, onlyMine } = preferences
  return JSON.stringify({ selectedTab, searchText, grouping, sorting, onlyMine })
}

const INTERACTIVE =
  'a, button, input, textarea, select, form, [role="listbox"], [contenteditable]:not([contenteditable="false"])'

/**
 * Whether a click or Enter on a row opens its ticket: not when it began on or inside a control, not for Enter on
 * an element inside the row, and not while text is selected on the page.
 */
export function rowOpens(target: EventTarget | null, row: Element, isEnter: boolean, selectedText: string): boolean {
  if (selectedText !== '') return false
  if (isEnter && target !== row) return false
  const element = target instanceof Element ? target : null
  if (element) {
    const control = element.closest(INTERACTIVE)
    if (control && (control === row || row.contains(control))) return false
    if ((element as HTMLElement).isContentEditable) return false
  }
  return true
}
