// Usage analytics (administrators only): one aggregate over the page visits that the visit log records plus a
// seeded set of sample visits, for a date range of local calendar days (the zone of TZ). The date range, user and
// page type narrow every part; the search narrows only the log, as a plain case-insensitive substring.
// Test control POST /__test/admin-analytics {textCounts?: boolean, fail?: string | null, delayMs?: number}: send
// every count as numeric text, fail every call with a 500 and the text, or answer late.
import { HttpError, ok, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'
import { seeded, shipName } from './ships'
import { recordedVisitsOf, type Visit } from './visitLogs'

interface AnalyticsVisit {
  id: number
  userId: number
  userName: string
  sessionId: string
  pageType: string
  resourceId: string | null
  resourceName: string | null
  routeName: string | null
  routePath: string
  startedAt: number
  /** Seconds, or null when the visit was never measured. */
  duration: number | null
  ended: boolean
}

const DAY_MS = 86_400_000
const PAGE_SIZE = 25
const MAX_SPAN_DAYS = 365
const RANGE_REFUSED = 'Ugyldig datointervall: velg fra- og til-dato, høyst ett år.'
const DATE = /^(\d{4})-(\d{2})-(\d{2})$/
const SAMPLE_ID_BASE = 10_000_000

const pad = (n: number) => String(n).padStart(2, '0')
const dateKey = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
const timeText = (d: Date) => `${dateKey(d)} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`

const ROUTES: [string, string, string][] = [
  ['dashboard', 'dashboard', '/'],
  ['search', 'other', '/sok'],
  ['map', 'map', '/kart'],
  ['documents', 'document', '/dokumenter'],
  ['support', 'other', '/support'],
  ['service', 'other', '/service'],
  ['zelmo-ai', 'settings', '/tools/zelmo-ai'],
]
const FIRST = ['Ola', 'Kari', 'Per', 'Åse', 'Øystein', 'Ingrid', 'Nils', 'Liv', 'Tor', 'Sigrid']
const LAST = ['Nordmann', 'Hansen', 'Ødegård', 'Aasen', 'Berg', 'Lie', 'Dahl', 'Strand', 'Moe', 'Haugen']

/** Seeded visits over the last `days` days, oldest first; about a third of them on ship pages. */
export function sampleVisits(count: number, days: number, userCount: number, shipCount: number): AnalyticsVisit[] {
  const random = seeded(424242 + count)
  const now = Date.now()
  const visits: AnalyticsVisit[] = []
  for (let i = 0; i < count; i++) {
    const user = Math.floor(random() * userCount)
    // Working hours weigh more than the night.
    const day = Math.floor(random() * days)
    const start = new Date(now - day * DAY_MS)
    start.setHours(6 + Math.floor(random() * 12), Math.floor(random() * 60), Math.floor(random() * 60), 0)
    if (start.getTime() > now) start.setTime(now - Math.floor(random() * 3_600_000))
    const onShip = random() < 0.35
    const ship = 1 + Math.floor(random() * shipCount)
    const route = ROUTES[Math.floor(random() * ROUTES.length)]
    const measured = random() < 0.9
    visits.push({
      id: SAMPLE_ID_BASE + i,
      userId: SAMPLE_ID_BASE + user,
      userName: `${FIRST[user % 10]} ${LAST[Math.floor(user / 10) % 10]}${userCount > 100 ? ` ${user}` : ''}`,
      sessionId: `sample-${user}-${day}`,
      pageType: onShip ? 'ship' : route[1],
      resourceId: onShip ? String(ship) : null,
      resourceName: onShip ? shipName(ship) : null,
      routeName: onShip ? 'ship' : route[0],
      routePath: onShip ? `/sok/skip/${ship}` : route[2],
      startedAt: start.getTime(),
      duration: measured ? Math.floor(5 + random() * 600) : null,
      ended: measured || random() < 0.5,
    })
  }
  return visits.sort((a, b) => a.startedAt - b.startedAt)
}

function fromRecorded(visit: Visit): AnalyticsVisit {
  const end = visit.endedAt ?? visit.lastHeartbeatAt
  return {
    id: visit.id,
    userId: visit.userId,
    userName: visit.userName,
    sessionId: visit.sessionId,
    pageType: visit.pageType,
    resourceId: visit.resourceId,
    resourceName: visit.resourceName,
    routeName: visit.routeName,
    routePath: visit.routePath,
    startedAt: visit.startedAt,
    duration: end === null ? null : Math.max(0, Math.round((end - visit.startedAt) / 1000)),
    ended: visit.endedAt !== null,
  }
}

function localMidnight(text: string | null): number | null {
  const match = DATE.exec(text ?? '')
  if (!match) return null
  const [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])]
  const date = new Date(y, m - 1, d)
  return date.getFullYear() === y && date.getMonth() === m - 1 && date.getDate() === d ? date.getTime() : null
}

function parseRange(req: StandinRequest): { from: number; to: number } {
  const startText = req.query.get('startDate')
  const endText = req.query.get('endDate')
  const from = localMidnight(startText)
  const endDay = localMidnight(endText)
  if (from === null || endDay === null || startText! > endText!) throw new HttpError(400, RANGE_REFUSED)
  const span = (Date.parse(endText + 'T00:00:00Z') - Date.parse(startText + 'T00:00:00Z')) / DAY_MS
  if (span > MAX_SPAN_DAYS) throw new HttpError(400, RANGE_REFUSED)
  const next = new Date(endDay)
  next.setDate(next.getDate() + 1)
  return { from, to: next.getTime() }
}

interface Tally {
  visits: number
  users: Set<number>
  duration: number
  measured: number
  sessions: Set<string>
}
const tally = (): Tally => ({ visits: 0, users: new Set(), duration: 0, measured: 0, sessions: new Set() })
function count(t: Tally, v: AnalyticsVisit): void {
  t.visits++
  t.users.add(v.userId)
  t.sessions.add(v.sessionId)
  if (v.duration !== null) {
    t.duration += v.duration
    t.measured++
  }
}
const average = (t: Tally) => (t.measured ? Math.round(t.duration / t.measured) : 0)

/** The dashboard of the visits in the range, as the page reads it. */
export function dashboardOf(
  all: readonly AnalyticsVisit[],
  range: { from: number; to: number },
  options: { userId: string | null; pageType: string | null; search: string; offset: number },
) {
  const inRange = all.filter(
    (v) =>
      v.startedAt >= range.from &&
      v.startedAt < range.to &&
      (!options.userId || String(v.userId) === options.userId) &&
      (!options.pageType || v.pageType === options.pageType),
  )
  const overview = tally()
  const ships = new Set<string>()
  const daily = new Map<string, Tally>()
  const pages = new Map<string, Tally>()
  const people = new Map<number, Tally & { label: string }>()
  const shipRows = new Map<string, Tally & { label: string }>()
  const heat = new Map<string, number>()
  const filterUsers = new Map<number, string>()
  const filterPages = new Set<string>()
  for (const v of inRange) {
    count(overview, v)
    const at = new Date(v.startedAt)
    const day = dateKey(at)
    if (!daily.has(day)) daily.set(day, tally())
    count(daily.get(day)!, v)
    const page = v.routeName ?? ''
    if (!pages.has(page)) pages.set(page, tally())
    count(pages.get(page)!, v)
    if (!people.has(v.userId)) people.set(v.userId, { ...tally(), label: v.userName })
    count(people.get(v.userId)!, v)
    if (v.pageType === 'ship' && v.resourceId) {
      ships.add(v.resourceId)
      const id = Number(v.resourceId)
      const label = v.resourceName ?? (Number.isInteger(id) && id > 0 ? shipName(id) : `Skip ${v.resourceId}`)
      if (!shipRows.has(v.resourceId)) shipRows.set(v.resourceId, { ...tally(), label })
      count(shipRows.get(v.resourceId)!, v)
    }
    const cell = `${(at.getDay() + 6) % 7}:${at.getHours()}`
    heat.set(cell, (heat.get(cell) ?? 0) + 1)
    filterUsers.set(v.userId, v.userName)
    filterPages.add(v.pageType)
  }
  const byVisits = <T extends { visits: number }>(rows: T[]) => rows.sort((a, b) => b.visits - a.visits)
  const query = options.search.trim().toLowerCase()
  const logRows = (
    query
      ? inRange.filter((v) =>
          [v.userName, v.resourceName, v.resourceId, v.routeName, v.routePath].some(
            (text) => typeof text === 'string' && text.toLowerCase().includes(query),
          ),
        )
      : inRange.slice()
  ).sort((a, b) => b.startedAt - a.startedAt || b.id - a.id)
  return {
    overview: {
      visits: overview.visits,
      users: overview.users.size,
      sessions: overview.sessions.size,
      ships: ships.size,
      duration: overview.duration,
      avg_duration: average(overview),
      measured_visits: overview.measured,
    },
    daily: [...daily]
      .sort(([a], [b]) => (a < b ? -1 : 1))
      .map(([date, t]) => ({
        date,
        visits: t.visits,
        users: t.users.size,
        duration: t.duration,
      })),
    pages: byVisits(
      [...pages].map(([label, t]) => ({ label, visits: t.visits, users: t.users.size, avg_duration: average(t) })),
    ),
    users: byVisits(
      [...people].map(([userId, t]) => ({
        user_id: userId,
        label: t.label,
        visits: t.visits,
        duration: t.duration,
        sessions: t.sessions.size,
      })),
    ),
    ships: byVisits(
      [...shipRows].map(([id, t]) => ({
        resource_id: id,
        label: t.label,
        visits: t.visits,
        users: t.users.size,
        avg_duration: average(t),
      })),
    ).slice(0, 15),
    heatmap: [...heat].map(([cell, visits]) => {
      const [weekday, hour] = cell.split(':').map(Number)
      return { weekday, hour, visits }
    }),
    filters: {
      users: [...filterUsers]
        .map(([id, label]) => ({ user_id: id, label }))
        .sort((a, b) => a.label.localeCompare(b.label, 'nb')),
      pages: [...filterPages].sort(),
    },
    recent: logRows.slice(options.offset, options.offset + PAGE_SIZE).map((v) => ({
      id: v.id,
      started_at: timeText(new Date(v.startedAt)),
      user_name: v.userName,
      page_type: v.pageType,
      resource_id: v.resourceId,
      resource_name:
        v.resourceName ?? (v.pageType === 'ship' && v.resourceId ? shipName(Number(v.resourceId) || 1) : null),
      route_name: v.routeName,
      route_path: v.routePath,
      duration_seconds: v.duration,
      ended: v.ended ? 1 : 0,
    })),
    pagination: { offset: options.offset, total: logRows.length },
  }
}

/** Every number of the reply as its decimal text, as some databases send counts. */
function countsAsText(value: unknown, key = ''): unknown {
  if (typeof value === 'number' && !['weekday', 'hour', 'offset', 'total', 'user_id', 'id'].includes(key))
    return String(value)
  if (Array.isArray(value)) return value.map((item) => countsAsText(item))
  if (typeof value === 'object' && value !== null)
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, countsAsText(v, k)]))
  return value
}

export const adminAnalyticsArea: AreaFactory = ({ users }) => {
  const large = process.env.ZELMO_STANDIN_ADMIN_SIZE === 'large'
  let samples: AnalyticsVisit[] | null = null
  const samplesNow = () => (samples ??= large ? sampleVisits(100_000, 365, 200, 2000) : sampleVisits(600, 60, 8, 40))
  let textCounts = false
  let fail: string | null = null
  let delayMs = 0

  return {
    name: 'admin-analytics',
    install({ api }) {
      api.get('/api/v3/admin/analytics/dashboard', async (req) => {
        users.requireAdmin(req)
        if (delayMs) await new Promise((resolve) => setTimeout(resolve, delayMs))
        if (fail) throw new HttpError(500, fail)
        const range = parseRange(req)
        const offsetText = req.query.get('offset') ?? '0'
        if (!/^\d{1,9}$/.test(offsetText)) throw new HttpError(400, 'Ugyldig offset.')
        const search = req.query.get('search') ?? ''
        if (search.length > 150) throw new HttpError(400, 'Søket kan være høyst 150 tegn.')
        const all = [...samplesNow(), ...recordedVisitsOf(users).map(fromRecorded)]
        const data = dashboardOf(all, range, {
          userId: req.query.get('userId'),
          pageType: req.query.get('pageType'),
          search,
          offset: Number(offsetText),
        })
        return ok(textCounts ? countsAsText(data) : data)
      })
    },
    reset() {
      textCounts = false
      fail = null
      delayMs = 0
    },
    installTestControl(api, guard) {
      api.post('/__test/admin-analytics', (req) => {
        guard(req)
        const body = (req.body ?? {}) as Record<string, unknown>
        textCounts = body.textCounts === true
        fail = typeof body.fail === 'string' && body.fail ? body.fail : null
        delayMs = typeof body.delayMs === 'number' ? Math.min(Math.max(0, body.delayMs), 60_000) : 0
        return ok()
      })
    },
  }
}
