// User accounts of the company service as the administrators' page reads and writes them: the records, the
// editor's working copy, the requests, and the list as it is shown (search, filter, sort).
import { nameInitials } from '@/lib/initials'
import { parseServiceTime } from '@/lib/serviceTime'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { serviceJson } from '@/shell/service/serviceJson'

export interface AdminUser {
  id: number | string
  username: string
  email: string | null
  role: string | null
  /** Absent when the service sent none. */
  approved?: boolean
  is_admin: boolean
  is_active: boolean
  last_seen_at: string | null
  installed_app_version: string | null
  created_at?: string
  updated_at?: string
  [extra: string]: unknown
}

export interface AdminUserForm {
  username: string
  email: string
  role: string
  password: string
  approved: boolean
  is_admin: boolean
  is_active: boolean
}

export type UserFilter = 'all' | 'pending' | 'active' | 'inactive' | 'admin'
export type UserSort = 'name' | 'recent'

export const USER_FILTERS: { key: UserFilter; label: string; hint: string | null }[] = [
  { key: 'all', label: 'Alle brukere', hint: 'Vis i brukerlisten →' },
  { key: 'pending', label: 'Venter på godkjenning', hint: 'Kontoer som ikke er godkjent' },
  { key: 'active', label: 'Aktive kontoer', hint: 'Vis i brukerlisten →' },
  { key: 'inactive', label: 'Inaktive kontoer', hint: null },
  { key: 'admin', label: 'Administratorer', hint: 'Vis i brukerlisten →' },
]

export const USER_SORTS: { key: UserSort; label: string }[] = [
  { key: 'name', label: 'Navn A–Å' },
  { key: 'recent', label: 'Sist sett' },
]

const API_FAILED = 'API-kallet feilet.'

/** True only for true, 1, "1" and "true". */
export function isTruthy(value: unknown): boolean {
  return value === true || value === 1 || value === '1' || value === 'true'
}

export function normalizeAdminUser(raw: unknown): AdminUser {
  const record = { ...((typeof raw === 'object' && raw !== null ? raw : {}) as Record<string, unknown>) }
  const approved = record.approved
  delete record.approved
  return {
    ...record,
    username: typeof record.username === 'string' ? record.username : String(record.username ?? ''),
    ...(approved !== null && approved !== undefined && { approved: isTruthy(approved) }),
    is_admin: isTruthy(record.is_admin),
    is_active: isTruthy(record.is_active),
  } as AdminUser
}

const usersAddress = (suffix = '') => `${API_BASE_V3}/admin/users${suffix}`
const jsonHeaders = { 'Content-Type': 'application/json' }

export async function listAdminUsers(): Promise<AdminUser[]> {
  const data = await serviceJson<unknown>(usersAddress(), API_FAILED, { headers: jsonHeaders, requireData: false })
  if (!Array.isArray(data)) throw new Error('Kunne ikke hente brukere.')
  return data.map(normalizeAdminUser)
}

export interface UserBody {
  username: string
  email: string | null
  role: string | null
  is_admin: boolean
  is_active: boolean
  approved?: boolean
  password?: string
}

/** The body of a save: trimmed texts, blanks as null; the password only for a new account, as typed. */
export function userBody(form: AdminUserForm, options: { password?: boolean; approval?: boolean }): UserBody {
  const orNull = (text: string) => text.trim() || null
  return {
    username: form.username.trim(),
    email: orNull(form.email),
    role: orNull(form.role),
    is_admin: form.is_admin,
    is_active: form.is_active,
    ...(options.approval && { approved: form.approved }),
    ...(options.password && { password: form.password }),
  }
}

/** The saved record, or null when a successful reply carried none (the page then reloads the list). */
async function saveUser(address: string, method: string, body: UserBody): Promise<AdminUser | null> {
  const data = await serviceJson<unknown>(address, API_FAILED, {
    method,
    headers: jsonHeaders,
    body: JSON.stringify(body),
    requireData: false,
  })
  return typeof data === 'object' && data !== null ? normalizeAdminUser(data) : null
}

export const createAdminUser = (body: UserBody) => saveUser(usersAddress(), 'POST', body)

export const updateAdminUser = (id: number | string, body: UserBody) =>
  saveUser(usersAddress('/' + encodeURIComponent(String(id))), 'PATCH', body)

export function emptyUserForm(): AdminUserForm {
  return { username: '', email: '', role: 'user', password: '', approved: false, is_admin: false, is_active: true }
}

export function userFormOf(user: AdminUser): AdminUserForm {
  return {
    username: user.username ?? '',
    email: user.email ?? '',
    role: user.role || 'user',
    password: '',
    approved: user.approved ?? false,
    is_admin: user.is_admin,
    is_active: user.is_active,
  }
}

export const sameUserId = (a: number | string, b: number | string) => String(a) === String(b)

export function admitsUser(filter: UserFilter, user: AdminUser): boolean {
  switch (filter) {
    case 'pending':
      return user.approved === false
    case 'active':
      return user.is_active
    case 'inactive':
      return !user.is_active
    case 'admin':
      return user.is_admin
    default:
      return true
  }
}

const collator = new Intl.Collator('nb')

function seenTime(user: AdminUser): number {
  return parseServiceTime(user.last_seen_at) ?? 0
}

/** The service's own role names in Norwegian; a role typed by an administrator shows as typed. */
const ROLE_NAMES: Record<string, string> = { user: 'Bruker', admin: 'Administrator' }

const hasRole = (user: AdminUser) => typeof user.role === 'string' && user.role.trim() !== ''

/** The role as the user list shows it: "Ingen rolle" when empty. */
export function roleLabel(role: string | null | undefined): string {
  const text = (role ?? '').trim()
  if (text === '') return 'Ingen rolle'
  return ROLE_NAMES[text.toLowerCase()] ?? text
}

/** The accounts that search and filter admit, in the chosen order. */
export function shownUsers(
  users: readonly AdminUser[],
  search: string,
  filter: UserFilter,
  sort: UserSort,
): AdminUser[] {
  const query = search.trim().toLocaleLowerCase('nb-NO')
  const contains = (value: unknown) => typeof value === 'string' && value.toLocaleLowerCase('nb-NO').includes(query)
  const shown = users.filter(
    (user) =>
      admitsUser(filter, user) &&
      (query === '' ||
        contains(user.username) ||
        contains(user.email) ||
        contains(user.role) ||
        (hasRole(user) && contains(roleLabel(user.role)))),
  )
  const byName = (a: AdminUser, b: AdminUser) => collator.compare(a.username, b.username)
  if (sort === 'recent') {
    // Times are compared once each, not on every comparison.
    const times = new Map(shown.map((user) => [user, seenTime(user)]))
    return shown.sort((a, b) => times.get(b)! - times.get(a)! || byName(a, b))
  }
  return shown.sort(byName)
}

export function userCounts(users: readonly AdminUser[]): Record<'all' | 'pending' | 'active' | 'admin', number> {
  let pending = 0
  let active = 0
  let admin = 0
  for (const user of users) {
    if (user.approved === false) pending++
    if (user.is_active) active++
    if (user.is_admin) admin++
  }
  return { all: users.length, pending, active, admin }
}

const timeFormat = new Intl.DateTimeFormat('nb-NO', { dateStyle: 'medium', timeStyle: 'short' })

export function formatUserTime(value: string | null | undefined): string {
  if (!value) return 'Aldri'
  const time = parseServiceTime(value)
  return time === null ? 'Ukjent' : timeFormat.format(time)
}

/** The avatar's letters: the first letters of the first two words, in capitals; none for a blank name. */
export const userInitials = (name: string) => nameInitials(name, '')
