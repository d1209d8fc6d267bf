// The ticket lists the dashboard reads: tickets by group, the status entries and the support users. Every call
// goes through authFetch to API_BASE_V3 + "/support/tickets" and answers with the reply's `data`.
import { authFetch } from '@/shell/service/authFetch'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { unwrapEnvelope } from '@/shell/service/envelope'

export type TicketStatus =
  'OPEN' | 'IN_PROGRESS' | 'WAITING_CUSTOMER' | 'WAITING_PARTS' | 'NO_RESPONSE_FROM_CUSTOMER' | 'RESOLVED' | 'CLOSED'

export interface Ticket {
  id: number
  ticket_number?: string | null
  ship_id?: number | null
  ship_name?: string | null
  short_comment?: string | null
  summary?: string | null
  priority?: number | null
  status: TicketStatus | string
  status_name?: string | null
  product_name?: string | null
  product_code?: string | null
  product_color?: string | null
  assigned_user_id?: number | string | null
  assigned_user_name?: string | null
  assigned_user_image?: string | null
  comment_count?: number | null
  created_at?: string | null
  updated_at?: string | null
}

export interface TicketUser {
  id: number | string
  username: string
  image_url?: string | null
}

export interface TicketStatusEntry {
  value: string
  label?: string | null
}

export const TICKETS_PATH = '/support/tickets'

/** One request of the ticket service: the reply's `data`, or a failure with the service's words or the status. */
export async function ticketRequest<T>(path: string, init: RequestInit = {}): Promise<T> {
  const reply = await authFetch(`${API_BASE_V3}${TICKETS_PATH}${path}`, init)
  let body: unknown
  try {
    body = await reply.json()
  } catch {
    throw new Error(`API-et returnerte et ugyldig svar (${reply.status}).`)
  }
  return unwrapEnvelope<T>(body, `API-kallet feilet med status ${reply.status}.`, { requireData: false })
}

export interface TicketQuery {
  shipId?: number | string | null
  group?: string | null
  search?: string | null
}

export function listTickets(query: TicketQuery = {}): Promise<Ticket[]> {
  const params = new URLSearchParams()
  const add = (key: string, value: string | number | null | undefined) => {
    const text = value === null || value === undefined ? '' : String(value).trim()
    if (text) params.set(key, text)
  }
  add('ship_id', query.shipId)
  add('group', query.group)
  add('search', query.search)
  const text = params.toString()
  const suffix = text ? `?${text}` : ''
  return ticketRequest<Ticket[]>(suffix)
}

export const listTicketStatuses = () => ticketRequest<TicketStatusEntry[]>('/statuses')
export const listTicketUsers = () => ticketRequest<TicketUser[]>('/users')
