import { afterEach, describe, expect, it, vi } from 'vitest'

// Times are read and written in the zone the program is used in, set before any module makes a formatter.
vi.hoisted(() => {
  process.env.TZ = 'Europe/Oslo'
})
import {
  addDays,
  analyticsQuery,
  chartAreaPath,
  chartDotsPath,
  chartLinePath,
  chartPoints,
  chartSeries,
  createAnalyticsLoader,
  formatCount,
  formatDuration,
  pathPieces,
  heatGrid,
  hourTotals,
  localDateKey,
  pageTypeLabel,
  presetRange,
  rangeError,
  RANGE_REFUSED,
  type AnalyticsFilter,
} from '@/features/admin/analytics'
import { fakeService, json, later } from '../support/fakeService'
import { waitFor } from '../support/testTime'

afterEach(() => vi.unstubAllGlobals())

describe('ranges', () => {
  it.each([
    ['2026-01-01', '2026-12-31', null],
    // 365 days apart (366 calendar days) across both changes of summer time: allowed; one more: refused.
    ['2025-12-31', '2026-12-31', null],
    ['2025-12-30', '2026-12-31', RANGE_REFUSED],
    ['2024-02-29', '2025-02-28', null],
    ['2026-03-02', '2026-03-01', RANGE_REFUSED],
    ['2026-03-01', '2026-03-01', null],
    ['', '2026-03-01', RANGE_REFUSED],
    ['2026-03-01', '', RANGE_REFUSED],
  ])('%s to %s', (start, end, error) => {
    expect(rangeError(start, end)).toBe(error)
  })

  it.each([
    // Oslo changes to summer time on 29 March 2026 and back on 25 October 2026.
    ['2026-03-31', 7, '2026-03-25'],
    ['2026-03-30', 2, '2026-03-29'],
    ['2026-10-26', 2, '2026-10-25'],
    ['2026-11-20', 30, '2026-10-22'],
    ['2026-04-15', 90, '2026-01-16'],
  ])('a preset ending %s of %i days starts %s', (today, days, start) => {
    expect(presetRange(today, days)).toEqual({ start, end: today })
  })

  it('steps local days and writes local dates', () => {
    expect(addDays('2026-03-28', 1)).toBe('2026-03-29')
    expect(addDays('2026-03-29', 1)).toBe('2026-03-30')
    expect(addDays('2026-10-25', -1)).toBe('2026-10-24')
    expect(localDateKey(new Date(2026, 0, 5, 0, 30))).toBe('2026-01-05')
  })
})

describe('the query', () => {
  const filter: AnalyticsFilter = { start: '2026-01-01', end: '2026-01-31', userId: '', pageType: '', search: '' }
  it.each([
    [filter, 0, 'startDate=2026-01-01&endDate=2026-01-31&offset=0&search='],
    [
      { ...filter, search: 'Ola N & 100%', userId: '7', pageType: 'ship' },
      50,
      'startDate=2026-01-01&endDate=2026-01-31&offset=50&search=Ola+N+%26+100%25&userId=7&pageType=ship',
    ],
  ])('%j at offset %i', (f, offset, query) => {
    expect(analyticsQuery(f, offset)).toBe(query)
  })
})

describe('numbers', () => {
  it.each([
    [59, '59 sek', '59'],
    [60, '1 min 0 sek', '60'],
    [125, '2 min 5 sek', '125'],
    [3599, '59 min 59 sek', '3\u00a0599'],
    [3600, '1 t 0 min', '3\u00a0600'],
    [4_442_700, '1\u00a0234 t 5 min', '4\u00a0442\u00a0700'],
    [-5, '0 sek', '−5'],
    [0.5, '1 sek', '1'],
    [59.5, '1 min 0 sek', '60'],
    ['90', '1 min 30 sek', '90'],
    [null, '0 sek', '0'],
  ])('%j gives %j and %j', (value, duration, count) => {
    expect(formatDuration(value)).toBe(duration)
    expect(formatCount(value)).toBe(count)
  })
})

describe('page addresses', () => {
  it.each([
    ['/dokumenter/zelmo-produkter/thruster/elektro', ['/', 'dokumenter/', 'zelmo-produkter/', 'thruster/', 'elektro']],
    ['/service/gps/', ['/', 'service/', 'gps/']],
    ['hjem', ['hjem']],
    ['', []],
    [null, []],
  ])('%j breaks after each slash and loses no character', (path, pieces) => {
    expect(pathPieces(path)).toEqual(pieces)
    expect(pathPieces(path).join('')).toBe(path ?? '')
  })
})

describe('page types', () => {
  it.each([
    ['ship', 'Skip'],
    ['map', 'Kart'],
    ['document', 'Dokument'],
    ['yard', 'Verft'],
    ['settings', 'Innstillinger'],
    ['dashboard', 'Forside'],
    ['other', 'Annet'],
    ['verksted', 'verksted'],
    ['toString', 'toString'],
    [null, ''],
  ])('%j reads %j', (type, label) => {
    expect(pageTypeLabel(type)).toBe(label)
  })
})

describe('the chart', () => {
  it('draws one point per day, missing days at 0, rows outside the period left out', () => {
    const daily = [
      { date: '2026-03-28', visits: 4 },
      { date: '2026-03-30', visits: '8' },
      { date: '2026-04-02', visits: 99 },
    ]
    const { points, max } = chartPoints('2026-03-28 – 2026-03-30', daily, 'visits')
    expect(max).toBe(8)
    expect(points.map((p) => [p.date, p.value, p.x, p.y])).toEqual([
      ['2026-03-28', 4, 40, 122.5],
      ['2026-03-29', 0, 490, 210],
      ['2026-03-30', 8, 940, 35],
    ])
    expect(chartAreaPath(points)).toBe('M 40 210 L 40 122.5 L 490 210 L 940 35 L 940 210 Z')
  })

  it('gives one point at x 40 for one day, and lies flat with max 1 for an empty period', () => {
    const one = chartPoints('2026-05-01 – 2026-05-01', [{ date: '2026-05-01', duration: 30 }], 'duration')
    expect(one.points).toEqual([{ date: '2026-05-01', value: 30, x: 40, y: 35 }])
    expect(chartAreaPath(one.points)).toBe('M 40 210 L 40 35 L 40 210 Z')
    const empty = chartPoints('2026-05-01 – 2026-05-07', [], 'users')
    expect(empty.max).toBe(1)
    expect(empty.points.every((p) => p.y === 210)).toBe(true)
    expect(chartPoints('2025-12-31 – 2026-12-31', [], 'visits').points).toHaveLength(366)
  })

  it("makes each metric's series once per dashboard, the same as drawn alone, with line and dots through it", () => {
    const daily = [
      { date: '2026-03-28', visits: 4, users: 2, duration: '90' },
      { date: '2026-03-30', visits: 8, users: 1 },
    ]
    const period = '2026-03-28 – 2026-03-30'
    const series = chartSeries(period, daily)
    for (const metric of ['visits', 'users', 'duration'] as const) {
      expect(series(metric)).toEqual(chartPoints(period, daily, metric))
      expect(series(metric)).toBe(series(metric))
    }
    const { points } = series('users')
    expect(chartLinePath(points)).toBe('M 40 35 L 490 210 L 940 122.5')
    expect(chartDotsPath(points.slice(0, 1))).toBe('M 37 35 a 3 3 0 1 0 6 0 a 3 3 0 1 0 -6 0')
    expect(chartDotsPath([])).toBe('')
  })

  it('sums hours over weekdays and takes the first row of each heat cell', () => {
    const heatmap = [
      { weekday: 0, hour: 7, visits: 3 },
      { weekday: 6, hour: 7, visits: '2' },
      { weekday: 0, hour: 7, visits: 50 },
      { weekday: 2, hour: 23, visits: 1 },
    ]
    const hours = hourTotals(heatmap)
    expect([hours[7], hours[23], hours[0]]).toEqual([55, 1, 0])
    const heat = heatGrid(heatmap)
    expect([heat.cells[0][7], heat.cells[6][7], heat.cells[2][23], heat.max]).toEqual([3, 2, 1, 50])
  })
})

describe('loading', () => {
  const overview = { visits: 1 }
  const reply = (tag: string) => json({ success: true, data: { overview: { ...overview, tag }, daily: [] } })

  it('drops the reply of a request that a newer one aborted, and only the latest ends loading', async () => {
    const first = later<Response>()
    const second = later<Response>()
    const calls = fakeService((call) => (new URL(call.url).searchParams.get('offset') === '0' ? first : second).promise)
    const loader = createAnalyticsLoader(() => ({
      start: '2026-01-01',
      end: '2026-01-31',
      userId: '',
      pageType: '',
      search: '',
    }))
    const a = loader.loadAnalytics(0)
    // The first request is on its way (its reply already underway) when the second one starts.
    await waitFor(() => expect(calls).toHaveLength(1))
    const b = loader.loadAnalytics(25)
    first.resolve(reply('first'))
    await a
    expect(loader.state).toMatchObject({ loading: true, dashboard: null, error: '' })
    second.resolve(reply('second'))
    await b
    expect(loader.state.loading).toBe(false)
    expect(loader.state.dashboard?.overview).toMatchObject({ tag: 'second' })
    expect(loader.state.dashboard?.recent).toEqual([])
    expect(calls.map((c) => new URL(c.url).searchParams.get('offset'))).toEqual(['0', '25'])
  })

  it.each([
    [{ success: false, data: { overview, daily: [] } }],
    [{ data: { overview, daily: [] } }],
    [{ success: true, data: { daily: [] } }],
    [{ success: true, data: { overview, daily: {} } }],
  ])('refuses %j, dropping the dashboard shown', async (body) => {
    let answer = reply('ok')
    fakeService(() => answer)
    const loader = createAnalyticsLoader(() => ({
      start: '2026-01-01',
      end: '2026-01-02',
      userId: '',
      pageType: '',
      search: '',
    }))
    await loader.loadAnalytics(0)
    expect(loader.state.dashboard).not.toBeNull()
    answer = json(body)
    await loader.loadAnalytics(0)
    expect(loader.state).toMatchObject({
      dashboard: null,
      error: 'Analyse-endepunktet returnerte et uventet svar.',
      loading: false,
    })
  })

  it('refuses an invalid range without a request and keeps what is shown', async () => {
    const calls = fakeService(() => reply('x'))
    const filter = { start: '2025-01-01', end: '2026-01-02', userId: '', pageType: '', search: '' }
    const loader = createAnalyticsLoader(() => filter)
    await loader.loadAnalytics(0)
    expect(calls).toHaveLength(0)
    expect(loader.state.error).toBe(RANGE_REFUSED)
  })
})
