// Test-only endpoints under "/__test/", answered only with the secret given at start (header x-standin-secret):
// reset, add users, end a user's sign-ins, mint tokens with chosen claims, and read the recorded state.
import { timingSafeEqual } from 'node:crypto'
import { HttpError, objectBody, ok, type StandinRequest } from './http'
import type { Router } from './router'
import type { StandinArea } from './area'
import type { NewUser, UserStore } from './users'

export interface RecordedRequest {
  port: 'auth' | 'api' | 'update'
  method: string
  path: string
  origin: string | null
  /** Whether a bearer token came with it; the token itself is never recorded. */
  bearer: boolean
}

/** Refuses, as if the endpoint did not exist, a request that does not carry the secret. */
export function secretGuard(secret: string): (req: StandinRequest) => void {
  const wanted = Buffer.from(secret)
  return (req) => {
    const given = Buffer.from(String(req.headers['x-standin-secret'] ?? ''))
    if (given.length !== wanted.length || !timingSafeEqual(given, wanted))
      throw new HttpError(404, 'Fant ikke ressursen.')
  }
}

export function installTestControl(
  api: Router,
  guard: (req: StandinRequest) => void,
  users: UserStore,
  areas: StandinArea[],
  requests: RecordedRequest[],
  reset: () => void,
): void {
  const userOf = (body: Record<string, unknown>) => {
    const user = users.find(String(body.email ?? ''))
    if (!user) throw new HttpError(404, 'Fant ikke brukeren.')
    return user
  }

  api.post('/__test/reset', (req) => {
    guard(req)
    reset()
    return ok()
  })
  api.post('/__test/users', (req) => {
    guard(req)
    const body = objectBody(req) as unknown as NewUser
    if (typeof body.email !== 'string' || typeof body.password !== 'string') {
      throw new HttpError(400, 'email og password må oppgis.')
    }
    return ok({ id: users.add(body).id })
  })
  api.post('/__test/revoke', (req) => {
    guard(req)
    users.revoke(userOf(objectBody(req)))
    return ok()
  })
  api.post('/__test/token', (req) => {
    guard(req)
    const body = objectBody(req)
    const claims =
      typeof body.claims === 'object' && body.claims !== null ? (body.claims as Record<string, unknown>) : {}
    const lifetime = typeof body.lifetimeSeconds === 'number' ? body.lifetimeSeconds : undefined
    return ok({ token: users.issueToken(userOf(body), claims, lifetime) })
  })
  for (const area of areas) area.installTestControl?.(api, guard)
  api.get('/__test/state', (req) => {
    guard(req)
    return ok({
      users: users.list(),
      requests,
      areas: Object.fromEntries(areas.map((area) => [area.name, area.snapshot?.() ?? null])),
    })
  })
}
