// Builds unsigned test tokens from a payload (object, list or raw bytes).
export function b64url(bytes: Uint8Array | string): string {
  const data = typeof bytes === 'string' ? new TextEncoder().encode(bytes) : bytes
  return Buffer.from(data).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')
}

export function tokenWith(payload: unknown, parts = 3): string {
  const middle = payload instanceof Uint8Array ? b64url(payload) : b64url(JSON.stringify(payload))
  return [b64url('{"alg":"HS256","typ":"JWT"}'), middle, 'c2ln'].slice(0, parts).join('.')
}
