// The start page's areas each end in what they found or in an error, whatever the service does: a reply whose body
// stops halfway fails after the page's wait for the service, it does not leave an area loading for ever.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { h } from 'vue'
import { flushPromises, mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import DashboardView from '@/features/dashboard/DashboardView.vue'
import { SERVICE_REPLY_TIMEOUT_MS, SERVICE_TIMEOUT_MESSAGE } from '@/shell/service/replyTimeout'
import { fakeService, json, stalls, type Call } from '../support/fakeService'

const router = createRouter({
  history: createMemoryHistory(),
  routes: [{ path: '/:any(.*)*', name: 'support-ticket', component: { render: () => h('div') } }],
})

const ok = (data: unknown) => json({ success: true, data })
const visits = (call: Call) => ok({ scope: new URL(call.url).searchParams.get('scope'), visits: [] })

/** The service's answers, with the one for addresses containing `stalled` stopping halfway through its body. */
function service(stalled: string) {
  fakeService((call) => {
    if (call.url.includes(stalled)) return stalls('{"success":true,"data":[')
    if (call.url.includes('/analytics/visits')) return visits(call)
    return ok([])
  })
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('the start page when a reply stops halfway', () => {
  it.each([
    ['the tickets', 'group=NEW', '.support-card', 'Henter supporttickets...'],
    ['the name changes', '/ship/name-changes', '[data-area="name-changes"]', 'Laster...'],
  ])('%s area shows the wait’s error, the others what they found', async (_area, stalled, area, loading) => {
    service(stalled)
    const page = mount(DashboardView, { global: { plugins: [router] } })
    await flushPromises()
    await vi.advanceTimersByTimeAsync(SERVICE_REPLY_TIMEOUT_MS - 1000)
    expect(page.find(area).text()).toContain(loading)
    await vi.advanceTimersByTimeAsync(2000)
    await flushPromises()
    expect(page.find(area).text()).not.toContain(loading)
    expect(page.find(`${area} .dash-error`).text()).toBe(SERVICE_TIMEOUT_MESSAGE)
    expect(page.findAll('.dash-error')).toHaveLength(1)
    page.unmount()
  })
})
