// Readers of the bearer token's middle part. Neither checks the signature: what they give only steers what the
// page shows; the service decides what a request may do.

const BASE64_BODY = /^[A-Za-z0-9+/]*={0,2}$/

/** base64url (padding optional) to bytes; null for a character outside the alphabet or a dangling character. */
function base64UrlToBytes(part: string): Uint8Array | null {
  const standard = part.replace(/-/g, '+').replace(/_/g, '/')
  if (!BASE64_BODY.test(standard)) return null
  const bare = standard.replace(/=+$/, '')
  if (bare.length % 4 === 1) return null
  let binary: string
  try {
    binary = atob(bare + '='.repeat((4 - (bare.length % 4)) % 4))
  } catch {
    return null
  }
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return bytes
}

/** The strict decoder: three parts, and a payload that is a JSON object. Invalid UTF-8 becomes U+FFFD. */
export function decodeJwtPayload(token: string | null | undefined): Record<string, unknown> | null {
  if (!token) return null
  const parts = token.split('.')
  if (parts.length !== 3) return null
  const bytes = base64UrlToBytes(parts[1])
  if (!bytes) return null
  try {
    const value: unknown = JSON.parse(new TextDecoder('utf-8').decode(bytes))
    return typeof value === 'object' && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null
  } catch {
    return null
  }
}

/** The lenient decoder: the second part of any number of parts, strict UTF-8, any JSON value. */
export function decodeJwtClaims(token: string | null | undefined): unknown {
  if (!token) return null
  const part = token.split('.')[1]
  if (!part) return null
  const bytes = base64UrlToBytes(part)
  if (!bytes) return null
  try {
    return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes))
  } catch {
    return null
  }
}
