// Where a user's open tabs are kept: one local-storage entry per signed-in user.
import { decodeJwtPayload } from '@/shell/session/jwt'
import type { KeyValueStorage } from './store'

export const STORAGE_PREFIX = 'zelmo:workspace:v1:'
const USER_CLAIMS = ['sub', 'id', 'user_id', 'username', 'email'] as const

/** The storage key for the token's user, or null when the token names no user. */
export function workspaceStorageKey(token: string | null | undefined): string | null {
  if (!token) return null
  const payload = decodeJwtPayload(token)
  if (!payload) return null
  for (const claim of USER_CLAIMS) {
    const value = payload[claim]
    if (value !== undefined && value !== null) return STORAGE_PREFIX + String(value)
  }
  return null
}

/** The page's local storage, or null when it cannot be reached. */
export function pageStorage(): KeyValueStorage | null {
  try {
    return window.localStorage ?? null
  } catch {
    return null
  }
}
