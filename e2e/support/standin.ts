// Tests' access to the shared stand-in: its addresses and its test-only control endpoints.
import { randomUUID } from 'node:crypto'
import { inject } from 'vitest'
import type { TicketFault } from '../standin/areas/tickets'

declare module 'vitest' {
  export interface ProvidedContext {
    standinSecret: string
  }
}

export const DEFAULT_AUTH_PORT = 18502
export const DEFAULT_API_PORT = 18500
export const SERVICE_ORIGINS = [`http://127.0.0.1:${DEFAULT_AUTH_PORT}`, `http://127.0.0.1:${DEFAULT_API_PORT}`]
const CONTROL = `http://127.0.0.1:${DEFAULT_API_PORT}/__test`

export async function control<T>(path: string, body?: unknown): Promise<T> {
  const reply = await fetch(`${CONTROL}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { ...testSecretHeader(), 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const json = (await reply.json()) as { success: boolean; message?: string; data: T }
  if (!reply.ok || !json.success) throw new Error(`stand-in ${path}: ${reply.status} ${json.message}`)
  return json.data
}

export interface TestUser {
  email: string
  password: string
}

/** A user of this test alone. */
export async function createUser(options: { admin?: boolean; tokenLifetimeSeconds?: number } = {}): Promise<TestUser> {
  const user = { email: `test-${randomUUID().slice(0, 8)}@zelmo.no`, password: `pw-${randomUUID()}` }
  await control('/users', { ...user, ...options })
  return user
}

/**
 * The bearer token the sign-in service issues to a user: the shared stand-in's, or the one at `authBase`. Throws when
 * the service refuses the sign-in.
 */
export async function serviceToken(
  user: TestUser,
  authBase = `http://127.0.0.1:${DEFAULT_AUTH_PORT}/api`,
): Promise<string> {
  const reply = await fetch(`${authBase}/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: user.email, password: user.password }),
  })
  if (reply.status !== 200) throw new Error(`sign-in of ${user.email}: ${reply.status} ${await reply.text()}`)
  return ((await reply.json()) as { token: string }).token
}

export const revokeSessions = (email: string) => control('/revoke', { email })

export interface RecordedVisit {
  id: number
  userEmail: string
  sessionId: string
  pageType: string
  resourceId: string | null
  routeName: string | null
  routePath: string
  heartbeats: number
  endedAt: number | null
}

export async function visitsOf(email: string): Promise<RecordedVisit[]> {
  const state = await control<{ areas: { 'visit-logs': RecordedVisit[] } }>('/state')
  return state.areas['visit-logs'].filter((v) => v.userEmail === email)
}

/** Scripts a user's next assistant answer: a named scenario of the stand-in, or timed writes of exact bytes. */
export const scriptNextAnswer = (email: string, answer: { scenario: string } | { script: unknown }) =>
  control('/assistant/next', { email, ...answer })

export interface RecordedQuestion {
  userEmail: string
  message: string
  conversation_id: number | null
}

export async function questionsOf(email: string): Promise<RecordedQuestion[]> {
  const state = await control<{ areas: { assistant: { questions: RecordedQuestion[] } } }>('/state')
  return state.areas.assistant.questions.filter((q) => q.userEmail === email)
}

/** The uploads the slow-upload test endpoint has read since the last reset. */
export async function slowUploads(): Promise<{ bytes: number; milliseconds: number }[]> {
  const state = await control<{ areas: { 'slow-upload': { bytes: number; milliseconds: number }[] } }>('/state')
  return state.areas['slow-upload']
}

/** The slow-upload endpoint's address, read at `bytesPerSecond`; requests to it must carry `testSecretHeader()`. */
export const slowUploadAddress = (bytesPerSecond: number) => `${CONTROL}/slow-upload?bytesPerSecond=${bytesPerSecond}`
export const testSecretHeader = () => ({ 'x-standin-secret': inject('standinSecret') })

/** A support ticket made by the given user in the stand-in; its id. */
export const createTicket = (email: string, fields: Record<string, unknown>) =>
  control<{ id: number }>('/tickets/create', { email, ...fields }).then((reply) => reply.id)

/** The next matching ticket requests answer with a refusal, a delay or a body that is no JSON. */
export const scriptTicketFault = (fault: TicketFault) => control('/tickets/fault', fault)

export interface RecordedTicketChange {
  method: string
  path: string
  body: unknown
  userEmail: string
}

export async function ticketChangesOf(email: string): Promise<RecordedTicketChange[]> {
  const state = await control<{ areas: { tickets: { changes: RecordedTicketChange[] } } }>('/state')
  return state.areas.tickets.changes.filter((c) => c.userEmail === email)
}

/** The document library's behaviour for one user (list shape and failures, slow files); {} restores it. */
export const setFilesBehaviour = (email: string, behaviour: Record<string, unknown>) =>
  control('/files/behaviour', { email, ...behaviour })

export interface FilesState {
  uploads: Array<{ by: string; name: string; category: string; original_name: string }>
  fetches: Array<{ id: number; what: 'download' | 'preview'; accept: string; by: string }>
}

export async function filesState(): Promise<FilesState> {
  return (await control<{ areas: { files: FilesState } }>('/state')).areas.files
}

/** What one user gets from the ship register and the dashboard's areas (standin/areas/ships.ts). */
export interface ShipSettings {
  ships?: number
  positions?: number
  fail?: Record<string, string>
  delayMs?: Record<string, number>
  badRow?: { endpoint: 'sync-general' | 'sync-positions'; index: number }
}
export const setShipSettings = (email: string, settings: ShipSettings) => control('/ships', { email, ...settings })

/** Scripts a user's next tuning analysis reply: any body, with a status and a delay. */
export const scriptNextAnalysis = (email: string, reply: { status?: number; body: unknown; delayMs?: number }) =>
  control('/autotune/next', { email, reply })

export interface RecordedAnalysis {
  userEmail: string
  filename: string
  type: string
  bytes: number
  size: [number, number] | null
  comment: string | null
}

export async function analysesOf(email: string): Promise<RecordedAnalysis[]> {
  const state = await control<{ areas: { autotune: { analyses: RecordedAnalysis[] } } }>('/state')
  return state.areas.autotune.analyses.filter((a) => a.userEmail === email)
}
