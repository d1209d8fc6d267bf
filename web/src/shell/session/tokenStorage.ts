// The stored session: the token and its local expiry, seven days after sign-in, never extended by use.

export const AUTH_TOKEN_KEY = 'zelmo-auth-token'
export const AUTH_TOKEN_EXPIRY_KEY = 'zelmo-auth-token-expiry'
export const SESSION_LIFETIME_MS = 604_800_000

export function saveAuthToken(token: string): void {
  const expiry = Date.now() + SESSION_LIFETIME_MS
  localStorage.setItem(AUTH_TOKEN_KEY, token)
  localStorage.setItem(AUTH_TOKEN_EXPIRY_KEY, String(expiry))
}

export function clearAuthToken(): void {
  localStorage.removeItem(AUTH_TOKEN_KEY)
  localStorage.removeItem(AUTH_TOKEN_EXPIRY_KEY)
}

/** The stored token while its local expiry lies ahead; a damaged or expired pair is removed. */
export function loadAuthToken(): string | null {
  const token = localStorage.getItem(AUTH_TOKEN_KEY)
  if (!token) return null
  const expiryText = localStorage.getItem(AUTH_TOKEN_EXPIRY_KEY)
  const expiry = expiryText ? Number(expiryText) : NaN
  if (!Number.isFinite(expiry) || Date.now() >= expiry) {
    clearAuthToken()
    return null
  }
  return token
}

/** The stored local expiry in milliseconds, when it is a finite number above 0. */
export function storedTokenExpiry(): number | null {
  const expiry = Number(localStorage.getItem(AUTH_TOKEN_EXPIRY_KEY) ?? NaN)
  return Number.isFinite(expiry) && expiry > 0 ? expiry : null
}
