// The visit session id: one random UUID per browsing session of the window (kept across reloads).

export const VISIT_SESSION_KEY = 'zelmo-visit-session-id'

function randomUuid(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16))
  bytes[6] = (bytes[6] & 0x0f) | 0x40
  bytes[8] = (bytes[8] & 0x3f) | 0x80
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`
}

let current: string | null = null

export function visitSessionId(): string {
  if (current) return current
  const stored = sessionStorage.getItem(VISIT_SESSION_KEY)
  if (stored) return (current = stored)
  current = randomUuid()
  sessionStorage.setItem(VISIT_SESSION_KEY, current)
  return current
}
