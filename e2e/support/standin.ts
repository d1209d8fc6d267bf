// Tests' access to the shared stand-in: its addresses and its test-only control endpoints.
import { randomUUID } from 'node:crypto'
import { inject } from 'vitest'

declare module 'vitest' {
  export interface ProvidedContext {
    standinSecret: string
  }
}

export const DEFAULT_AUTH_PORT = 18502
export const DEFAULT_API_PORT = 18500
export const SERVICE_ORIGINS = [`http://127.0.0.1:${DEFAULT_AUTH_PORT}`, `http://127.0.0.1:${DEFAULT_API_PORT}`]
const CONTROL = `http://127.0.0.1:${DEFAULT_API_PORT}/__test`

async function control<T>(path: string, body?: unknown): Promise<T> {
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

/** What one user gets from the ship register and the dashboard's areas (standin/areas/ships.ts). */
export interface ShipSettings {
  ships?: number
  positions?: number
  fail?: Record<string, string>
  delayMs?: Record<string, number>
  badRow?: { endpoint: 'sync-general' | 'sync-positions'; index: number }
}
export const setShipSettings = (email: string, settings: ShipSettings) => control('/ships', { email, ...settings })
