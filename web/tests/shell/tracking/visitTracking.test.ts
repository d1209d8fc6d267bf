import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { saveAuthToken } from '@/shell/session/tokenStorage'

const Page = { template: '<div />' }
const routes = [
  { path: '/', name: 'dashboard', component: Page, meta: { pageType: 'dashboard' } },
  { path: '/sok/', name: 'search', component: Page, meta: { pageType: 'dashboard' } },
  { path: '/sok/skip/:shipid', name: 'ship', component: Page, meta: { pageType: 'ship', resourceParam: 'shipid' } },
  { path: '/support', name: 'support-ticket', component: Page, meta: { pageType: 'support-ticket' } },
  { path: '/profil', name: 'profile', component: Page, meta: { skipTracking: true } },
]

interface Sent {
  method: string
  path: string
  body: Record<string, unknown>
  keepalive: boolean
}
let sent: Sent[]
let nextId: number
let failEnds: boolean
const pageHideHandlers: EventListenerOrEventListenerObject[] = []

async function setUp(): Promise<{ router: Router; settled: () => Promise<void> }> {
  vi.resetModules()
  const add = window.addEventListener.bind(window)
  vi.spyOn(window, 'addEventListener').mockImplementation((type: string, handler, options?) => {
    if (type === 'pagehide') pageHideHandlers.push(handler)
    add(type, handler, options)
  })
  setActivePinia(createPinia())
  // The tracking module keeps one state per page load: load it fresh for each test.
  const { installVisitTracking, trackingSettled } = await import('@/shell/tracking/visitTracking')
  const router = createRouter({ history: createMemoryHistory(), routes })
  installVisitTracking(router)
  installVisitTracking(router)
  return { router, settled: trackingSettled }
}

beforeEach(() => {
  localStorage.clear()
  sessionStorage.clear()
  saveAuthToken('h.p.s')
  sent = []
  nextId = 1
  failEnds = false
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] })
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: string, init: RequestInit) => {
      const path = input.slice(`${API_BASE_V3}/visit-logs`.length)
      sent.push({ method: init.method!, path, body: JSON.parse(String(init.body)), keepalive: !!init.keepalive })
      if (path === '/start') return new Response(JSON.stringify({ success: true, data: { id: `v ${nextId++}` } }))
      if (failEnds && path.endsWith('/end')) return new Response('{"message":"Nede"}', { status: 503 })
      return new Response('{"success":true}')
    }),
  )
  vi.spyOn(console, 'error').mockImplementation(() => undefined)
})
afterEach(() => {
  for (const handler of pageHideHandlers.splice(0)) window.removeEventListener('pagehide', handler)
  vi.useRealTimers()
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

const summary = () => sent.map((s) => `${s.method} ${s.path}${s.keepalive ? ' keepalive' : ''}`)

describe('page-visit logging', () => {
  it('ends the visit left and starts the next, in navigation order, with encoded ids', async () => {
    const { router, settled } = await setUp()
    // Navigations complete at once; their logging steps queue behind each other.
    await router.push('/')
    await router.push('/sok/skip/42?tab=a')
    await router.push('/support')
    expect(sent.length).toBeLessThan(5)
    await settled()
    expect(summary()).toEqual(['POST /start', 'PATCH /v%201/end', 'POST /start', 'PATCH /v%202/end', 'POST /start'])
    const sessionId = sent[0].body.sessionId
    expect(sessionId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
    expect(Object.keys(sent[2].body)).toEqual(['pageType', 'resourceId', 'routeName', 'routePath', 'sessionId'])
    expect(sent[2].body).toMatchObject({ pageType: 'ship', resourceId: '42', routePath: '/sok/skip/42?tab=a' })
    expect(sent[4].body).toEqual({ pageType: 'other', routeName: 'support-ticket', routePath: '/support', sessionId })
    expect(sent[1].body).toEqual({ sessionId })
  })

  it('a page with skipTracking ends the visit and starts none; leaving it starts one', async () => {
    const { router, settled } = await setUp()
    await router.push('/')
    await router.push('/profil')
    await settled()
    vi.advanceTimersByTime(60_000)
    await router.push('/sok/')
    await settled()
    expect(summary()).toEqual(['POST /start', 'PATCH /v%201/end', 'POST /start'])
  })

  it('heartbeats every 15 s while a visit is open; page hide ends it once with keep-alive', async () => {
    const { router, settled } = await setUp()
    await router.push('/')
    await settled()
    vi.advanceTimersByTime(30_000)
    window.dispatchEvent(new Event('pagehide'))
    window.dispatchEvent(new Event('pagehide'))
    vi.advanceTimersByTime(30_000)
    await Promise.resolve()
    expect(summary()).toEqual([
      'POST /start',
      'PATCH /v%201/heartbeat',
      'PATCH /v%201/heartbeat',
      'PATCH /v%201/end keepalive',
    ])
  })

  it('a failed end leaves the next page without a visit; the one after starts normally', async () => {
    const { router, settled } = await setUp()
    await router.push('/')
    await settled()
    failEnds = true
    await router.push('/sok/')
    await settled()
    failEnds = false
    await router.push('/support')
    await settled()
    expect(summary()).toEqual(['POST /start', 'PATCH /v%201/end', 'POST /start'])
    expect(console.error).toHaveBeenCalledWith('[Tracking] Navigasjonslogging feilet:', new Error('Nede'))
  })
})
