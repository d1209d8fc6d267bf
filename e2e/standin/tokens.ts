// HS256 JSON Web Tokens, as the service issues them at sign-in.
import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto'

const b64url = (data: Buffer | string) => Buffer.from(data).toString('base64url')

export class TokenIssuer {
  constructor(readonly secret: Buffer = randomBytes(32)) {}

  mint(claims: Record<string, unknown>): string {
    const head = b64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }))
    const body = b64url(JSON.stringify(claims))
    return `${head}.${body}.${this.sign(`${head}.${body}`)}`
  }

  /** The claims of a token signed with our key, or null for anything else. Expiry is checked by the caller. */
  verify(token: string): Record<string, unknown> | null {
    const parts = token.split('.')
    if (parts.length !== 3) return null
    const expected = Buffer.from(this.sign(`${parts[0]}.${parts[1]}`))
    const given = Buffer.from(parts[2])
    if (given.length !== expected.length || !timingSafeEqual(given, expected)) return null
    try {
      const header = JSON.parse(Buffer.from(parts[0], 'base64url').toString('utf8'))
      if (header?.alg !== 'HS256') return null
      const claims = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'))
      return typeof claims === 'object' && claims !== null && !Array.isArray(claims) ? claims : null
    } catch {
      return null
    }
  }

  private sign(input: string): string {
    return createHmac('sha256', this.secret).update(input).digest('base64url')
  }
}
