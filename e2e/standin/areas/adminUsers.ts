// User administration (administrators only, judged from the user records): the list of the accounts that sign in,
// with their last visit and last reported app version, and the creation and change of an account. The field limits
// are the page's own; a taken e-mail is refused.
// Test control POST /__test/admin-users {email, approved?: 'omit' | 'alter' | null, fail?: string | null} sets
// what one administrator's replies do: leave `approved` out, report it as it was before a change (the change not
// stored), or fail every call with a 500 and the given text.
import { HttpError, objectBody, ok, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'
import type { NewUser, User, UserChanges, UserStore } from '../users'
import { clientReportsOf } from './appVersion'
import { recordedVisitsOf } from './visitLogs'

interface AdminUserSettings {
  approved?: 'omit' | 'alter'
  fail?: string
}

const settingsByEmail = new Map<string, AdminUserSettings>()
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/

function limitedText(value: unknown, field: string, max: number, required: boolean): string | null {
  if (value === null || value === undefined || (typeof value === 'string' && value.trim() === '')) {
    if (required) throw new HttpError(400, `${field} må fylles ut.`)
    return null
  }
  if (typeof value !== 'string') throw new HttpError(400, `${field} må være tekst.`)
  if (value.length > max) throw new HttpError(400, `${field} kan være høyst ${max} tegn.`)
  return value.trim()
}

function flag(value: unknown, field: string): boolean | undefined {
  if (value === undefined) return undefined
  if (typeof value !== 'boolean') throw new HttpError(400, `${field} må være true eller false.`)
  return value
}

function emailOf(value: unknown): string {
  const email = limitedText(value, 'E-post', 190, true)!
  if (!EMAIL.test(email)) throw new HttpError(400, 'E-post er ikke en gyldig adresse.')
  return email
}

export const adminUsersArea: AreaFactory = ({ users }) => {
  function adminOf(req: StandinRequest): AdminUserSettings {
    const admin = users.requireAdmin(req)
    const settings = settingsByEmail.get(admin.email) ?? {}
    if (settings.fail) throw new HttpError(500, settings.fail)
    return settings
  }

  function lastSeen(store: UserStore): Map<number, number> {
    const seen = new Map<number, number>()
    for (const visit of recordedVisitsOf(store)) {
      const time = visit.lastHeartbeatAt ?? visit.endedAt ?? visit.startedAt
      if (time > (seen.get(visit.userId) ?? 0)) seen.set(visit.userId, time)
    }
    return seen
  }

  function record(user: User, settings: AdminUserSettings, seen: Map<number, number>, approved = user.approved) {
    const reports = clientReportsOf(users)
    let version: string | null = null
    for (let i = reports.length - 1; i >= 0 && version === null; i--) {
      if (reports[i].userId === user.id) version = reports[i].installed_version
    }
    const at = seen.get(user.id)
    return {
      id: user.id,
      username: user.name,
      email: user.email,
      role: user.role,
      ...(settings.approved !== 'omit' && { approved }),
      is_admin: user.admin,
      is_active: user.active,
      last_seen_at: at === undefined ? null : new Date(at).toISOString(),
      installed_app_version: version,
      created_at: user.createdAt,
      updated_at: user.updatedAt,
    }
  }

  return {
    name: 'admin-users',
    install({ api }) {
      api.get('/api/v3/admin/users', (req) => {
        const settings = adminOf(req)
        const seen = lastSeen(users)
        return ok(users.all().map((user) => record(user, settings, seen)))
      })
      api.post('/api/v3/admin/users', (req) => {
        const settings = adminOf(req)
        const body = objectBody(req)
        const password = body.password
        if (typeof password !== 'string' || password === '') throw new HttpError(400, 'Passord må fylles ut.')
        if (password.length > 200) throw new HttpError(400, 'Passord kan være høyst 200 tegn.')
        const email = emailOf(body.email)
        if (users.find(email)) throw new HttpError(409, 'E-postadressen er allerede i bruk.')
        const user = users.add({
          email,
          password,
          name: limitedText(body.username, 'Navn', 120, true)!,
          role: limitedText(body.role, 'Rolle', 50, false),
          admin: flag(body.is_admin, 'is_admin') ?? false,
          active: flag(body.is_active, 'is_active') ?? true,
          // A new account waits for an administrator's approval.
          approved: false,
        })
        return ok(record(user, settings, lastSeen(users)))
      })
      api.patch('/api/v3/admin/users/:id', (req) => {
        const settings = adminOf(req)
        const user = users.all().find((u) => String(u.id) === req.params.id)
        if (!user) throw new HttpError(404, 'Fant ikke brukeren.')
        const body = objectBody(req)
        const changes: UserChanges = {}
        if ('username' in body) changes.name = limitedText(body.username, 'Navn', 120, true)!
        if ('email' in body) changes.email = emailOf(body.email)
        if ('role' in body) changes.role = limitedText(body.role, 'Rolle', 50, false)
        if ('is_admin' in body) changes.admin = flag(body.is_admin, 'is_admin')
        if ('is_active' in body) changes.active = flag(body.is_active, 'is_active')
        if ('approved' in body) changes.approved = flag(body.approved, 'approved')
        const before = user.approved
        if (settings.approved === 'alter') delete changes.approved
        users.update(user, changes)
        return ok(record(user, settings, lastSeen(users), settings.approved === 'alter' ? before : user.approved))
      })
    },
    reset() {
      settingsByEmail.clear()
    },
    installTestControl(api, guard) {
      api.post('/__test/admin-users', (req) => {
        guard(req)
        const body = objectBody(req)
        const settings: AdminUserSettings = {}
        if (body.approved === 'omit' || body.approved === 'alter') settings.approved = body.approved
        if (typeof body.fail === 'string' && body.fail) settings.fail = body.fail
        settingsByEmail.set(
          String(body.email ?? '')
            .trim()
            .toLowerCase(),
          settings,
        )
        return ok()
      })
    },
  }
}

/** Sample accounts beside the sign-in samples: one waiting, one of unknown approval, one switched off. */
export function sampleAccounts(large: boolean): NewUser[] {
  const day = 86_400_000
  const accounts: NewUser[] = [
    { email: 'per.venter@zelmo.no', password: 'zelmo-demo', name: 'Per Venter', approved: false },
    { email: 'liv.ukjent@zelmo.no', password: 'zelmo-demo', name: 'Liv Ukjent', approved: null, role: null },
    { email: 'bjorn.slutta@zelmo.no', password: 'zelmo-demo', name: 'Bjørn Sluttet', active: false, role: 'montør' },
    { email: 'asa.lager@zelmo.no', password: 'zelmo-demo', name: 'Åsa Lager', role: 'lager' },
  ]
  if (!large) return accounts
  const first = ['Ola', 'Kari', 'Per', 'Åse', 'Øystein', 'Ærlend', 'Liv', 'Nils', 'Ingrid', 'Tor']
  const last = ['Nordmann', 'Hansen', 'Ødegård', 'Aasen', 'Berg', 'Lie', 'Dahl', 'Strand', 'Moe', 'Haugen']
  // With the two sign-in samples, 2,000 accounts in all.
  const generated = 2000 - accounts.length - 2
  for (let i = 0; i < generated; i++) {
    accounts.push({
      email: `bruker${i}@zelmo.no`,
      password: 'zelmo-demo',
      name: `${first[i % 10]} ${last[Math.floor(i / 10) % 10]} ${i}`,
      approved: i % 17 === 0 ? false : i % 23 === 0 ? null : true,
      active: i % 11 !== 0,
      role: i % 5 === 0 ? 'montør' : 'user',
      createdAt: new Date(Date.UTC(2025, 0, 1) + (i % 365) * day).toISOString(),
    })
  }
  return accounts
}
