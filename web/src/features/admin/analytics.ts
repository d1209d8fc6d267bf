// Usage analytics: the one aggregate request (a newer one aborts the one in flight), the date ranges and presets
// on local calendar days, the number and duration texts, and the numbers behind the chart, bars and heat map.
import { markRaw, reactive } from 'vue'
import { serviceBody } from '@/shell/service/serviceJson'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { norwegianDateText } from '@/lib/dateTime'

type Count = number | string | null | undefined

export interface AnalyticsDashboard {
  overview: Record<'visits' | 'users' | 'sessions' | 'ships' | 'duration' | 'avg_duration' | 'measured_visits', Count>
  daily: { date: string; visits?: Count; users?: Count; duration?: Count }[]
  pages: { label: string | null; visits: Count; users: Count; avg_duration: Count }[]
  users: { user_id: number | string; label: string | null; visits: Count; duration: Count; sessions: Count }[]
  ships: { resource_id: string; label: string | null; visits: Count; users: Count; avg_duration: Count }[]
  heatmap: { weekday: Count; hour: Count; visits: Count }[]
  filters: { users: { user_id: number | string; label: string }[]; pages: string[] }
  recent: {
    id: number | string
    started_at: string
    user_name: string | null
    page_type: string
    resource_id: string | null
    resource_name: string | null
    route_name: string | null
    route_path: string | null
    duration_seconds: Count
    ended: number | boolean
  }[]
  pagination: { offset: Count; total: Count }
}

export type ChartMetric = 'visits' | 'users' | 'duration'
export const PAGE_SIZE = 25
export const MAX_RANGE_DAYS = 365
export const RANGE_REFUSED = 'Velg et gyldig datointervall på inntil ett år.'
const UNEXPECTED = 'Analyse-endepunktet returnerte et uventet svar.'

/** A count or duration as a number; missing and unreadable values are 0. */
export function toNumber(value: unknown): number {
  const number = typeof value === 'string' && value.trim() !== '' ? Number(value) : value
  return typeof number === 'number' && Number.isFinite(number) ? number : 0
}

const countFormat = new Intl.NumberFormat('nb-NO', { maximumFractionDigits: 0 })

export function formatCount(value: unknown): string {
  // Rounded first so a half goes up (the formatter would round half to even).
  return countFormat.format(Math.round(toNumber(value)))
}

/**
 * A page address cut after each "/", so that a narrow column breaks it between its parts rather than inside a word:
 * "/a/bc" gives "/", "a/", "bc".
 */
export function pathPieces(path: unknown): string[] {
  return String(path ?? '').match(/[^/]*\/|[^/]+$/g) ?? []
}

export function formatDuration(value: unknown): string {
  const s = Math.max(0, Math.round(toNumber(value)))
  if (s < 60) return `${s} sek`
  if (s < 3600) return `${Math.floor(s / 60)} min ${s % 60} sek`
  return `${formatCount(Math.floor(s / 3600))} t ${Math.floor((s % 3600) / 60)} min`
}

const pad = (n: number) => String(n).padStart(2, '0')

export function localDateKey(date: Date): string {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`
}

/** Noon of a local date text, so that stepping whole days never crosses midnight at a change of summer time. */
function localNoon(key: string): Date {
  const [y, m, d] = key.split('-').map(Number)
  return new Date(y, m - 1, d, 12)
}

export function addDays(key: string, days: number): string {
  const date = localNoon(key)
  date.setDate(date.getDate() + days)
  return localDateKey(date)
}

/** Null when the range may be asked for, else the refusal text. */
export function rangeError(start: string, end: string): string | null {
  if (!start || !end || start > end) return RANGE_REFUSED
  const span = (Date.parse(end + 'T00:00:00Z') - Date.parse(start + 'T00:00:00Z')) / 86_400_000
  return Number.isNaN(span) || span > MAX_RANGE_DAYS ? RANGE_REFUSED : null
}

export function presetRange(today: string, days: number): { start: string; end: string } {
  return { start: addDays(today, -(days - 1)), end: today }
}

export interface AnalyticsFilter {
  start: string
  end: string
  userId: string
  pageType: string
  search: string
}

export function analyticsQuery(filter: AnalyticsFilter, offset: number): string {
  const query = new URLSearchParams()
  query.set('startDate', filter.start)
  query.set('endDate', filter.end)
  query.set('offset', String(offset))
  query.set('search', filter.search)
  if (filter.userId) query.set('userId', filter.userId)
  if (filter.pageType) query.set('pageType', filter.pageType)
  return query.toString()
}

export interface ChartPoint {
  date: string
  value: number
  x: number
  y: number
}

export interface ChartSeries {
  points: ChartPoint[]
  max: number
}

/** The period "first – last" as the page shows it, each date written the Norwegian way. */
export function shownPeriod(period: string): string {
  return period.split(' – ').map(norwegianDateText).join(' – ')
}

/** The days of the period "first – last" (at most 366), stepped on local calendar days. */
function periodDays(period: string): string[] {
  const [first, last] = period.split(' – ')
  const days: string[] = []
  if (first && last) {
    for (let day = first; day <= last && days.length < 366; day = addDays(day, 1)) days.push(day)
  }
  return days
}

function seriesOf(days: readonly string[], daily: AnalyticsDashboard['daily'], metric: ChartMetric): ChartSeries {
  const byDate = new Map<string, number>()
  for (const row of daily) if (!byDate.has(row.date)) byDate.set(row.date, toNumber(row[metric]))
  const values = days.map((day) => byDate.get(day) ?? 0)
  let max = 1
  for (const value of values) if (value > max) max = value
  const n = days.length
  const points = days.map((date, i) => ({
    date,
    value: values[i],
    x: 40 + (i * 900) / Math.max(1, n - 1),
    y: 210 - (values[i] / max) * 175,
  }))
  return { points, max }
}

/** One point per day of the period "first – last" (at most 366), days without a row at 0. */
export function chartPoints(period: string, daily: AnalyticsDashboard['daily'], metric: ChartMetric): ChartSeries {
  return seriesOf(periodDays(period), daily, metric)
}

/**
 * The series of every metric of one dashboard, each made on its first use and kept: a switch of metric draws from
 * what is made already.
 */
export function chartSeries(period: string, daily: AnalyticsDashboard['daily']): (metric: ChartMetric) => ChartSeries {
  const days = periodDays(period)
  const made = new Map<ChartMetric, ChartSeries>()
  return (metric) => {
    let series = made.get(metric)
    if (!series) made.set(metric, (series = seriesOf(days, daily, metric)))
    return series
  }
}

/** The outline of the filled area under the points, closed on the base line. */
export function chartAreaPath(points: readonly ChartPoint[]): string {
  if (points.length === 0) return ''
  const line = points.map((p) => `L ${p.x} ${p.y}`).join(' ')
  const endX = points.length === 1 ? 40 : 940
  return `M 40 210 ${line} L ${endX} 210 Z`
}

/** The line through the points. */
export function chartLinePath(points: readonly ChartPoint[]): string {
  return points.map((p, i) => `${i ? 'L' : 'M'} ${p.x} ${p.y}`).join(' ')
}

/** A dot of radius 3 on every point, all in one outline: one element to redraw instead of one per day. */
export function chartDotsPath(points: readonly ChartPoint[]): string {
  return points.map((p) => `M ${p.x - 3} ${p.y} a 3 3 0 1 0 6 0 a 3 3 0 1 0 -6 0`).join(' ')
}

/** Visits per hour 0–23, summed over the weekdays. */
export function hourTotals(heatmap: AnalyticsDashboard['heatmap']): number[] {
  const hours = new Array<number>(24).fill(0)
  for (const row of heatmap) {
    const hour = toNumber(row.hour)
    if (Number.isInteger(hour) && hour >= 0 && hour < 24) hours[hour] += toNumber(row.visits)
  }
  return hours
}

/** The visit log's page types in words; the service's own value stays what is sent and chosen. */
const PAGE_TYPE_LABELS: Readonly<Record<string, string>> = {
  ship: 'Skip',
  map: 'Kart',
  document: 'Dokument',
  yard: 'Verft',
  settings: 'Innstillinger',
  dashboard: 'Forside',
  other: 'Annet',
}

/** A page type as the page shows it: in Norwegian when it is one the visit logging writes, else as sent. */
export function pageTypeLabel(type: unknown): string {
  const text = typeof type === 'string' ? type : ''
  return Object.hasOwn(PAGE_TYPE_LABELS, text) ? PAGE_TYPE_LABELS[text]! : text
}

export const WEEKDAYS = ['Man', 'Tir', 'Ons', 'Tor', 'Fre', 'Lør', 'Søn']

/** Visits per weekday (0 = Monday) and hour: the first row of each cell counts. */
export function heatGrid(heatmap: AnalyticsDashboard['heatmap']): { cells: number[][]; max: number } {
  const cells = WEEKDAYS.map(() => new Array<number | undefined>(24).fill(undefined))
  let max = 1
  for (const row of heatmap) {
    const visits = toNumber(row.visits)
    max = Math.max(max, visits)
    const day = toNumber(row.weekday)
    const hour = toNumber(row.hour)
    if (cells[day] && hour >= 0 && hour < 24 && cells[day][hour] === undefined) cells[day][hour] = visits
  }
  return { cells: cells.map((row) => row.map((v) => v ?? 0)), max }
}

/** A reply that lacks one of the lists counts as empty there; the page never reads past an absent key. */
function filledDashboard(data: Record<string, unknown>): AnalyticsDashboard {
  const list = (key: string) => (Array.isArray(data[key]) ? data[key] : [])
  const object = (key: string) =>
    typeof data[key] === 'object' && data[key] !== null ? (data[key] as Record<string, unknown>) : {}
  const filters = object('filters')
  return {
    ...(data as unknown as AnalyticsDashboard),
    pages: list('pages'),
    users: list('users'),
    ships: list('ships'),
    heatmap: list('heatmap'),
    recent: list('recent'),
    filters: {
      users: Array.isArray(filters.users) ? filters.users : [],
      pages: Array.isArray(filters.pages) ? filters.pages : [],
    },
    pagination: { offset: 0, total: 0, ...object('pagination') },
  } as AnalyticsDashboard
}

export interface AnalyticsState {
  dashboard: AnalyticsDashboard | null
  loading: boolean
  error: string
  period: string
}

/** The page's one request; starting one aborts the previous, whose reply and failure are then dropped. */
export function createAnalyticsLoader(filter: () => AnalyticsFilter) {
  const state = reactive<AnalyticsState>({ dashboard: null, loading: false, error: '', period: '' })
  let inFlight: AbortController | null = null

  async function loadAnalytics(offset = 0): Promise<void> {
    const current = filter()
    const refused = rangeError(current.start, current.end)
    if (refused) {
      state.error = refused
      return
    }
    inFlight?.abort()
    const handle = new AbortController()
    inFlight = handle
    state.loading = true
    state.error = ''
    const period = `${current.start} – ${current.end}`
    try {
      const body = (await serviceBody(`${API_BASE_V3}/admin/analytics/dashboard?${analyticsQuery(current, offset)}`, {
        signal: handle.signal,
        notJsonText: UNEXPECTED,
      })) as { success?: unknown; data?: Record<string, unknown> } | null
      const data = body?.data
      if (body?.success !== true || !data || typeof data !== 'object' || !data.overview || !Array.isArray(data.daily)) {
        throw new Error(UNEXPECTED)
      }
      if (handle.signal.aborted) return
      // Shown as it came: nothing in it changes, so it need not be reactive inside.
      state.dashboard = markRaw(filledDashboard(data))
      state.period = period
    } catch (error) {
      if (handle.signal.aborted) return
      state.dashboard = null
      state.error = error instanceof Error ? error.message : 'Kunne ikke hente analyse.'
    } finally {
      if (inFlight === handle) {
        state.loading = false
        inFlight = null
      }
    }
  }

  return {
    state,
    loadAnalytics,
    abort: () => {
      inFlight?.abort()
      inFlight = null
    },
  }
}
