// The sign-in request. It answers a bare {token}, not the envelope, and goes without a bearer token.
import { AUTH_API_BASE, requireBase } from '../service/baseUrls'
import { fetchWithReplyTimeout } from '../service/replyTimeout'
import { reachService } from '../service/reachability'

import type { LoginCredentials } from '@/host/credentials'

export type { LoginCredentials }

export const LOGIN_REFUSED_MESSAGE = 'Innlogging feilet. Sjekk e-post og passord.'
export const LOGIN_NO_TOKEN_MESSAGE = 'Backend returnerte ikke et gyldig innloggingstoken.'

export async function requestLogin(credentials: LoginCredentials): Promise<{ token: string }> {
  const base = requireBase(AUTH_API_BASE, 'AUTH_API_BASE')
  const reply = await reachService(
    fetchWithReplyTimeout(`${base}/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
      body: JSON.stringify({ email: credentials.email, password: credentials.password }),
    }),
  )
  let body: unknown
  try {
    body = await reply.json()
  } catch {
    body = null
  }
  const fields = typeof body === 'object' && body !== null ? (body as Record<string, unknown>) : {}
  if (!reply.ok) {
    // Unlike authFetch, the service's refusal is shown as it comes, blanks included.
    throw new Error(
      typeof fields.message === 'string' && fields.message !== '' ? fields.message : LOGIN_REFUSED_MESSAGE,
    )
  }
  if (Array.isArray(body) || typeof fields.token !== 'string' || fields.token.trim() === '') {
    throw new Error(LOGIN_NO_TOKEN_MESSAGE)
  }
  return { token: fields.token }
}
