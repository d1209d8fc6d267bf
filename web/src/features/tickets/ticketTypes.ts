// The records and codes of support tickets as the company's service sends them and the ticket pages share them.
// Ids are compared after numeric conversion everywhere, since a service may send one as numeric text.

export type TicketStatus =
  'OPEN' | 'IN_PROGRESS' | 'WAITING_CUSTOMER' | 'WAITING_PARTS' | 'NO_RESPONSE_FROM_CUSTOMER' | 'RESOLVED' | 'CLOSED'

export const TICKET_STATUSES: readonly TicketStatus[] = [
  'OPEN',
  'IN_PROGRESS',
  'WAITING_CUSTOMER',
  'WAITING_PARTS',
  'NO_RESPONSE_FROM_CUSTOMER',
  'RESOLVED',
  'CLOSED',
]

/** The list groups of the list endpoint's `group` key. */
export type TicketGroupCode = 'NEW' | 'ACTIVE' | 'ARCHIVE'

export type TicketActivityCode =
  | 'CREATED'
  | 'STATUS_CHANGED'
  | 'ASSIGNEE_CHANGED'
  | 'PRODUCT_CHANGED'
  | 'COMMENT_CREATED'
  | 'COMMENT_UPDATED'
  | 'COMMENT_DELETED'
  | 'IMAGE_UPLOADED'
  | 'RESOLVED'
  | 'REOPENED'
  | 'CLOSED'

/** 1 low to 4 critical; a new ticket starts at 2. */
export type TicketPriority = 1 | 2 | 3 | 4

export const TICKET_PRIORITY_LABELS: Readonly<Record<TicketPriority, string>> = {
  1: 'Lav',
  2: 'Normal',
  3: 'Høy',
  4: 'Kritisk',
}

/** True for the statuses of the archive: a resolved or closed ticket. Any other code is open. */
export function isArchivedStatus(status: unknown): boolean {
  return status === 'RESOLVED' || status === 'CLOSED'
}

/** A number greater than 0 from a number or numeric text; null for anything else. */
export function validId(value: unknown): number | null {
  if (typeof value !== 'number' && typeof value !== 'string') return null
  if (typeof value === 'string' && value.trim() === '') return null
  const n = Number(value)
  return Number.isFinite(n) && n > 0 ? n : null
}

/** A positive whole number, given as a number or as decimal text; null for anything else (fractions included). */
export function wholeId(value: unknown): number | null {
  const text = typeof value === 'number' ? String(value) : typeof value === 'string' ? value.trim() : ''
  if (!/^\d{1,15}$/.test(text)) return null
  const n = Number(text)
  return Number.isSafeInteger(n) && n > 0 ? n : null
}

/** True when both are valid ids of equal numeric value. */
export function sameId(a: unknown, b: unknown): boolean {
  const x = validId(a)
  return x !== null && x === validId(b)
}

export interface TicketComment {
  id: number
  author_id: number
  author_name?: string
  comment: string
  created_at: string
  updated_at?: string
}

export interface TicketImage {
  id: number
  api_url?: string
  url: string
  comment_id?: number
  ticket_id?: number
  description?: string
  file_name?: string
  uploaded_by_name?: string
  created_at: string
}

export interface TicketActivity {
  id: number
  action: TicketActivityCode | string
  old_value?: string | null
  new_value?: string | null
  description?: string | null
  user_name?: string | null
  created_at: string
}

export interface TicketProduct {
  id: number
  name: string
  color?: string | null
}

export interface TicketUser {
  id: number
  username: string
  name?: string | null
  full_name?: string | null
  email?: string | null
  image_url?: string | null
  is_current_user?: boolean
}

export interface TicketShip {
  ship_id: number
  name: string
  img_url?: string | null
  yard_1?: string | null
  build_number_1?: string | null
  yard_2?: string | null
  build_number_2?: string | null
  ship_owner?: string | null
}

export interface TicketContact {
  id: number
  name: string
  role?: string | null
  phone?: string | null
  email?: string | null
}

export interface TicketDocument {
  id: number
  title: string
  description?: string | null
  file_name?: string | null
  type?: string | null
  url?: string | null
}

export interface TicketStatusOption {
  value: TicketStatus | string
  label: string
}

export interface Ticket {
  id: number
  ticket_number?: string | null
  ship_id: number | null
  ship_name?: string | null
  product_id: number
  product_name?: string | null
  product_color?: string | null
  product_code?: string | null
  priority: TicketPriority | number
  status: TicketStatus | string
  status_name?: string | null
  short_comment: string
  summary?: string | null
  resolution_summary?: string | null
  assigned_user_id: number | null
  assigned_user_name?: string | null
  assigned_user_image?: string | null
  created_by_id: number
  created_by_name?: string | null
  created_at: string
  updated_by_name?: string | null
  updated_at?: string | null
  comment_count?: number | null
  comments?: TicketComment[] | null
  unread_mention_count?: number | null
  has_unread_changes?: boolean | null
  current_user_id?: number
  notification_cursor?: unknown
}

/** The body of `createTicket`. */
export interface TicketDraft {
  ship_id: number | null
  ship_name: string
  ship_uncertain: boolean
  ship_identification_info: string | null
  product_id: number
  priority: TicketPriority
  assigned_user_id: number | null
  short_comment: string
  summary: string
}

/** The body of `updateTicket`: any subset of these fields. */
export interface TicketChanges {
  product_id?: number
  short_comment?: string
  summary?: string
  status?: TicketStatus | string
  resolution_summary?: string | null
}

/** The fields of the ship record that the ticket page reads. */
export interface ShipInfo {
  ship_id: number | string
  name?: string | null
  img_url?: string | null
  yard_1?: string | null
  build_number_1?: string | null
  yard_2?: string | null
  build_number_2?: string | null
  vpn?: string | null
  po_array?: unknown
}
