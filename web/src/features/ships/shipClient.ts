// The ship page's calls of the company service: the ship record, its tickets, its comments and its pictures. One
// request function joins the V3 base and a path; every id that goes into a path is URL-encoded.
import { pictureObjectUrl } from '@/lib/safePicture'
import { authFetch } from '@/shell/service/authFetch'
import { API_BASE_V3, requireBase } from '@/shell/service/baseUrls'
import { serviceJson, type ServiceJsonOptions } from '@/shell/service/serviceJson'
import type { Ticket } from '@/features/tickets/ticketTypes'
import type { ShipInfo } from './shipInfo'

/** The V3 base and the path, with a "/" put in front of a path that lacks one. */
export function apiAddress(path: string): string {
  return `${requireBase(API_BASE_V3, 'VITE_API_BASE_V3')}${path.startsWith('/') ? '' : '/'}${path}`
}

/** One envelope request under the V3 base; fails with the reply's message, else `fallback`. */
export function shipApiJson<T>(path: string, fallback: string, options: ServiceJsonOptions = {}): Promise<T> {
  const headers = new Headers(options.headers)
  if (options.body !== undefined && options.body !== null && !(options.body instanceof FormData))
    headers.set('Content-Type', 'application/json')
  return serviceJson<T>(apiAddress(path), fallback, { requireData: false, ...options, headers })
}

export const segment = (id: unknown) => encodeURIComponent(String(id))

export interface ShipComment {
  id: number | string
  bruker?: string | null
  kommentar?: string | null
  timestamp?: string | null
}

export const SHIP_NOT_FOUND = 'Skipet ble ikke funnet.'
export const TICKETS_FAILED = 'Kunne ikke hente tickets.'
export const COMMENTS_FAILED = 'Kunne ikke hente kommentarer.'
export const COMMENT_NOT_SAVED = 'Kommentaren kunne ikke lagres.'
export const COMMENT_NOT_DELETED = 'Kommentaren kunne ikke slettes.'

export const fetchShipInfo = (shipId: string) =>
  shipApiJson<ShipInfo>(`/ship/info?ship_id=${segment(shipId)}`, SHIP_NOT_FOUND, { requireData: true })

export const fetchShipTickets = async (shipId: string) =>
  (await shipApiJson<Ticket[] | undefined>(`/support/tickets?ship_id=${segment(shipId)}`, TICKETS_FAILED)) ?? []

export const fetchShipComments = async (shipId: string) =>
  (await shipApiJson<{ comments?: ShipComment[] } | undefined>(`/ship/comments/${segment(shipId)}`, COMMENTS_FAILED))
    ?.comments ?? []

export const addShipComment = (shipId: string, kommentar: string) =>
  shipApiJson<unknown>(`/ship/comments/${segment(shipId)}`, COMMENT_NOT_SAVED, {
    method: 'POST',
    body: JSON.stringify({ kommentar }),
  })

export const deleteShipComment = (commentId: unknown) =>
  shipApiJson<unknown>(`/ship/comments/${segment(commentId)}`, COMMENT_NOT_DELETED, { method: 'DELETE' })

/** The bytes of a picture under the V3 base as an object URL (an SVG cleaned first); the caller revokes it. */
export async function fetchPictureUrl(path: string): Promise<string> {
  const reply = await authFetch(apiAddress(path), { headers: { Accept: 'image/*' } })
  return pictureObjectUrl(await reply.blob())
}

const STATUS_TEXTS: Readonly<Record<string, string>> = {
  OPEN: 'Ny',
  IN_PROGRESS: 'Pågår',
  WAITING_CUSTOMER: 'Venter på kunde',
  WAITING_PARTS: 'Venter på deler',
  RESOLVED: 'Løst',
  CLOSED: 'Lukket',
}
const STATUS_CLASSES: Readonly<Record<string, string>> = {
  OPEN: 'status-info',
  IN_PROGRESS: 'status-warning',
  WAITING_CUSTOMER: 'status-warning',
  WAITING_PARTS: 'status-warning',
  RESOLVED: 'status-success',
}

/** The ticket table's status: the service's `status_name`, else the page's own text, else the code. */
export function ticketStatusText(ticket: Pick<Ticket, 'status' | 'status_name'>): string {
  const name = ticket.status_name
  if (typeof name === 'string' && name.trim() !== '') return name
  return STATUS_TEXTS[ticket.status] ?? ticket.status
}

export const shipTicketStatusClass = (status: string) => STATUS_CLASSES[status] ?? 'status-neutral'
