// Users, their sign-ins and the check of a request's bearer token. Rights come from the user record, never from
// the token's claims: a token whose admin claim the user does not hold in the record gets 403.
import { randomBytes, randomUUID, scryptSync, timingSafeEqual } from 'node:crypto'
import { HttpError, type StandinRequest } from './http'
import type { TokenIssuer } from './tokens'
import type { SavedUsers } from './dataFile'

export interface NewUser {
  email: string
  password: string
  name?: string
  admin?: boolean
  /** How long a token of this user lasts; eight hours unless given. */
  tokenLifetimeSeconds?: number
  /** Free-text role; "user" unless given (null: none). */
  role?: string | null
  /** Whether an administrator approved the account; true unless given (null: not known). */
  approved?: boolean | null
  /** False for an account that an administrator switched off; true unless given. */
  active?: boolean
  /** When the account was made (ISO text); now unless given. */
  createdAt?: string
}

export interface User {
  id: number
  email: string
  name: string
  admin: boolean
  tokenLifetimeSeconds: number
  salt: Buffer
  passwordHash: Buffer
  role: string | null
  approved: boolean | null
  active: boolean
  createdAt: string
  updatedAt: string
}

/** What an administrator may change of an account. */
export type UserChanges = Partial<Pick<User, 'email' | 'name' | 'admin' | 'role' | 'approved' | 'active'>>

export const DEFAULT_TOKEN_LIFETIME_S = 8 * 3600
export const SESSION_REFUSED = 'Innloggingen er ugyldig eller utløpt.'
export const ADMIN_REQUIRED = 'Du har ikke tilgang til denne funksjonen.'

const hash = (password: string, salt: Buffer) => scryptSync(password, salt, 32, { N: 1024 })
const normalEmail = (email: string) => email.trim().toLowerCase()

interface Session {
  userId: number
  /** The token's exp claim (seconds). */
  expires: number
}

export class UserStore {
  private users = new Map<string, User>()
  /** Issued token ids (jti) that are still honoured, with their user's id and end. */
  private sessions = new Map<string, Session>()
  private nextId = 1

  /** `onChange` runs after every change of users or sign-ins (the data file saves them). */
  constructor(
    private readonly tokens: TokenIssuer,
    private readonly onChange: () => void = () => {},
  ) {}

  add(user: NewUser): User {
    const email = normalEmail(user.email)
    if (!email || this.users.has(email)) throw new HttpError(409, 'Brukeren finnes allerede.')
    const salt = randomBytes(16)
    const now = new Date().toISOString()
    const record: User = {
      id: this.nextId++,
      email,
      name: user.name ?? email.split('@')[0],
      admin: user.admin ?? false,
      tokenLifetimeSeconds: user.tokenLifetimeSeconds ?? DEFAULT_TOKEN_LIFETIME_S,
      salt,
      passwordHash: hash(user.password, salt),
      role: user.role === undefined ? 'user' : user.role,
      approved: user.approved === undefined ? true : user.approved,
      active: user.active ?? true,
      createdAt: user.createdAt ?? now,
      updatedAt: user.createdAt ?? now,
    }
    this.users.set(email, record)
    this.onChange()
    return record
  }

  /** Changes an account in place; a new e-mail that another account holds is refused (409). */
  update(user: User, changes: UserChanges): User {
    if (changes.email !== undefined) {
      const email = normalEmail(changes.email)
      const holder = this.users.get(email)
      if (!email || (holder && holder !== user)) throw new HttpError(409, 'E-postadressen er allerede i bruk.')
      this.users.delete(user.email)
      user.email = email
      this.users.set(email, user)
    }
    const { email: _email, ...rest } = changes
    Object.assign(user, rest, { updatedAt: new Date().toISOString() })
    this.onChange()
    return user
  }

  /** Every account, in the order they were made. */
  all(): User[] {
    return [...this.users.values()].sort((a, b) => a.id - b.id)
  }

  find(email: string): User | undefined {
    return this.users.get(normalEmail(email))
  }

  byId(id: number): User | undefined {
    for (const user of this.users.values()) if (user.id === id) return user
    return undefined
  }

  /** The user whose password matches, else undefined. */
  checkPassword(email: string, password: string): User | undefined {
    const user = this.find(email)
    if (!user) return undefined
    return timingSafeEqual(hash(password, user.salt), user.passwordHash) ? user : undefined
  }

  /** Issues a token; `extraClaims` may override any claim (tests use it to forge an admin claim). */
  issueToken(
    user: User,
    extraClaims: Record<string, unknown> = {},
    lifetimeSeconds = user.tokenLifetimeSeconds,
  ): string {
    const now = Math.floor(Date.now() / 1000)
    const jti = randomUUID()
    const claims = {
      sub: String(user.id),
      id: user.id,
      email: user.email,
      username: user.email,
      name: user.name,
      ...(user.admin ? { is_admin: true, role: 'admin' } : { role: 'user' }),
      iat: now,
      exp: now + lifetimeSeconds,
      jti,
      ...extraClaims,
    }
    this.dropExpiredSessions()
    this.sessions.set(jti, {
      userId: user.id,
      expires: typeof claims.exp === 'number' ? claims.exp : now + lifetimeSeconds,
    })
    this.onChange()
    return this.tokens.mint(claims)
  }

  private dropExpiredSessions(): void {
    const now = Date.now() / 1000
    for (const [jti, session] of this.sessions) if (session.expires <= now) this.sessions.delete(jti)
  }

  /** Ends every sign-in of the user: their tokens are refused from now on. */
  revoke(user: User): void {
    for (const [jti, session] of this.sessions) if (session.userId === user.id) this.sessions.delete(jti)
    this.onChange()
  }

  /** The signed-in user of a request, or a 401 refusal. */
  authenticate(req: StandinRequest): User {
    const header = req.headers.authorization ?? ''
    const match = /^Bearer (\S+)$/.exec(header)
    const claims = match ? this.tokens.verify(match[1]) : null
    const jti = typeof claims?.jti === 'string' ? claims.jti : ''
    const userId = this.sessions.get(jti)?.userId
    const expired = typeof claims?.exp !== 'number' || claims.exp * 1000 <= Date.now()
    const user = userId === undefined || expired ? undefined : this.byId(userId)
    if (!user) throw new HttpError(401, SESSION_REFUSED)
    return user
  }

  /** The signed-in user when the user record holds administrator rights; 401 or 403 otherwise. */
  requireAdmin(req: StandinRequest): User {
    const user = this.authenticate(req)
    if (!user.admin) throw new HttpError(403, ADMIN_REQUIRED)
    return user
  }

  reset(): void {
    this.users.clear()
    this.sessions.clear()
    this.nextId = 1
    this.onChange()
  }

  /** Users and unexpired sign-ins, as the data file keeps them. */
  saved(): SavedUsers {
    this.dropExpiredSessions()
    return {
      nextId: this.nextId,
      users: [...this.users.values()].map((user) => ({
        ...user,
        salt: user.salt.toString('base64'),
        passwordHash: user.passwordHash.toString('base64'),
      })),
      sessions: [...this.sessions].map(([jti, { userId, expires }]) => ({ jti, userId, expires })),
    }
  }

  /** Takes over what `saved()` gave, in place of everything held now. */
  restore(saved: SavedUsers): void {
    this.users.clear()
    this.sessions.clear()
    for (const user of saved.users) {
      const now = new Date().toISOString()
      this.users.set(user.email, {
        role: 'user',
        approved: true,
        active: true,
        createdAt: now,
        updatedAt: now,
        ...user,
        salt: Buffer.from(user.salt, 'base64'),
        passwordHash: Buffer.from(user.passwordHash, 'base64'),
      })
    }
    for (const { jti, userId, expires } of saved.sessions) this.sessions.set(jti, { userId, expires })
    this.nextId = saved.nextId
    this.dropExpiredSessions()
  }

  list(): Array<Pick<User, 'id' | 'email' | 'name' | 'admin'>> {
    return [...this.users.values()].map(({ id, email, name, admin }) => ({ id, email, name, admin }))
  }
}
