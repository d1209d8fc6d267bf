// The ticket client: stateless calls of the service's ticket resource. Each call is one request through authFetch;
// the ticket page's own requests to endpoints the client lacks go through `ticketPageJson`.
import { authFetch } from '@/shell/service/authFetch'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { unwrapEnvelope } from '@/shell/service/envelope'
import { readJsonBody, ServiceTimeoutError } from '@/shell/service/replyTimeout'
import { serviceJson } from '@/shell/service/serviceJson'
import type {
  Ticket,
  TicketChanges,
  TicketDraft,
  TicketGroupCode,
  TicketProduct,
  TicketShip,
  TicketStatusOption,
  TicketUser,
} from './ticketTypes'
import { wholeId } from './ticketTypes'

export const TICKET_BASE = `${API_BASE_V3}/support/tickets`

export const PAGE_INVALID_REPLY = 'Serveren returnerte et ugyldig svar.'
export const PAGE_REQUEST_FAILED = 'Forespørselen feilet.'
export const INVALID_TICKET_ID = 'Ugyldig ticket-id.'

/** An id as a path segment: a positive whole number in decimal; anything else fails before a request. */
export function idSegment(id: unknown): string {
  const n = wholeId(id)
  if (n === null) throw new Error(INVALID_TICKET_ID)
  return String(n)
}

const invalidReply = (status: number) => new Error(`API-et returnerte et ugyldig svar (${status}).`)

/**
 * The ticket client's request: JSON body type set when a body has none, envelope read, `data` resolved. With
 * `fits`, a `data` it refuses makes the reply invalid, as a body that is not JSON does.
 */
export async function ticketApiJson<T>(
  address: string,
  request: RequestInit = {},
  fits?: (data: unknown) => boolean,
): Promise<T> {
  const headers = new Headers(request.headers)
  if (request.body !== undefined && request.body !== null && !headers.has('Content-Type'))
    headers.set('Content-Type', 'application/json')
  const reply = await authFetch(address, { ...request, headers })
  let body: unknown
  try {
    body = await readJsonBody(reply)
  } catch (error) {
    if (error instanceof ServiceTimeoutError) throw error
    throw invalidReply(reply.status)
  }
  const data = unwrapEnvelope<T>(body, `API-kallet feilet med status ${reply.status}.`, { requireData: false })
  if (fits && !fits(data)) throw invalidReply(reply.status)
  return data
}

const isRecordList = (data: unknown): boolean =>
  Array.isArray(data) && data.every((entry) => typeof entry === 'object' && entry !== null && !Array.isArray(entry))

/** The ticket page's own JSON request to a path under the V3 base; the caller's request goes out unchanged. */
export function ticketPageJson<T>(path: string, request: RequestInit = {}): Promise<T> {
  const address = `${API_BASE_V3}${path.startsWith('/') ? '' : '/'}${path}`
  return serviceJson<T>(address, PAGE_REQUEST_FAILED, {
    ...request,
    requireData: false,
    notJsonText: PAGE_INVALID_REPLY,
  })
}

export interface ListTicketsOptions {
  shipId?: number
  group?: TicketGroupCode
  search?: string
}

/** The list address: keys `ship_id`, `group`, `search` in that order, only those that apply; no "?" without. */
export function ticketListAddress(options: ListTicketsOptions = {}): string {
  const query = new URLSearchParams()
  if (options.shipId !== undefined && options.shipId !== 0) query.set('ship_id', idSegment(options.shipId))
  if (options.group) query.set('group', options.group)
  const search = options.search?.trim()
  if (search) query.set('search', search)
  const text = query.toString()
  return text ? `${TICKET_BASE}?${text}` : TICKET_BASE
}

const jsonBody = (value: unknown): RequestInit => ({ body: JSON.stringify(value) })

export const listTickets = (options: ListTicketsOptions = {}) =>
  ticketApiJson<Ticket[]>(ticketListAddress(options), {}, isRecordList)
export const listTicketProducts = () => ticketApiJson<TicketProduct[]>(`${TICKET_BASE}/products`)
export const listTicketStatuses = () => ticketApiJson<TicketStatusOption[]>(`${TICKET_BASE}/statuses`)
export const listTicketShips = () => ticketApiJson<TicketShip[]>(`${TICKET_BASE}/ships`)
export const listTicketUsers = () => ticketApiJson<TicketUser[]>(`${TICKET_BASE}/users`)

export const getTicket = async (id: unknown) => ticketApiJson<Ticket>(`${TICKET_BASE}/${idSegment(id)}`)

export const createTicket = (draft: TicketDraft) =>
  ticketApiJson<{ id: number }>(TICKET_BASE, { method: 'POST', ...jsonBody(draft) })

export const updateTicket = async (id: unknown, changes: TicketChanges) =>
  ticketApiJson<Ticket>(`${TICKET_BASE}/${idSegment(id)}`, { method: 'PATCH', ...jsonBody(changes) })

export const addTicketComment = async (id: unknown, comment: string) =>
  ticketApiJson<{ id: number }>(`${TICKET_BASE}/${idSegment(id)}/comments`, {
    method: 'POST',
    ...jsonBody({ comment }),
  })

export const UPLOAD_INVALID_REPLY = 'Serveren returnerte et ugyldig svar ved bildeopplasting.'
export const UPLOAD_FAILED = 'Kunne ikke laste opp bilde.'

/** One picture to a ticket, as a multipart form; tied to an update when `commentId` is a valid id. */
export async function uploadTicketImage(id: unknown, file: File, commentId?: unknown): Promise<void> {
  const form = new FormData()
  form.append('image', file, file.name)
  const comment = wholeId(commentId)
  if (comment !== null) form.append('comment_id', String(comment))
  await serviceJson<unknown>(`${TICKET_BASE}/${idSegment(id)}/images`, UPLOAD_FAILED, {
    method: 'POST',
    body: form,
    requireData: false,
    notJsonText: UPLOAD_INVALID_REPLY,
  })
}
