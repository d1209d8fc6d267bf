import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { defineComponent, h, KeepAlive, ref } from 'vue'
import { createMemoryHistory, createRouter } from 'vue-router'
import SupportView from '@/features/tickets/SupportView.vue'
import { BOARD_PREFERENCES_KEY } from '@/features/tickets/boardLogic'
import { signInWithFetch } from '../support/fakeService'

const fetchMock = vi.fn<(input: string | URL | Request, init?: RequestInit) => Promise<Response>>()
const ok = (data: unknown) => new Response(JSON.stringify({ success: true, data }))
type Replies = Record<string, () => Response | Promise<Response>>

const ticket = (id: number, status = 'OPEN', fields = {}) => ({
  id,
  status,
  short_comment: `Sak ${id}`,
  ship_id: null,
  priority: 2,
  assigned_user_id: null,
  created_at: '2026-01-01T10:00:00Z',
  ...fields,
})

function answer(replies: Replies) {
  fetchMock.mockImplementation(async (input) => {
    const url = new URL(String(input))
    const key = url.searchParams.get('group') ?? url.pathname.split('/').pop()!
    return (replies[key] ?? (() => ok([])))()
  })
}
const requested = () =>
  fetchMock.mock.calls.map(
    ([input]) => new URL(String(input)).search || new URL(String(input)).pathname.split('/').pop(),
  )

function mountBoard() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: { render: () => null } },
      { path: '/support', name: 'support', component: { render: () => null } },
      { path: '/support/new/:shipId?', name: 'support-ticket-create', component: { render: () => null } },
      { path: '/support/:ticketId', name: 'support-ticket', component: { render: () => null } },
    ],
  })
  const shown = ref(true)
  const Host = defineComponent(() => () => h(KeepAlive, null, [shown.value ? h(SupportView) : h('p')]))
  const wrapper = mount(Host, { global: { plugins: [router] }, attachTo: document.body })
  return { wrapper, shown, router }
}

beforeEach(() => {
  fetchMock.mockReset()
  signInWithFetch(fetchMock)
})
afterEach(() => {
  vi.unstubAllGlobals()
  document.body.innerHTML = ''
})

describe('the board page', () => {
  it('reads the stored choices before its first load, loads once though activated too, and saves whole records', async () => {
    localStorage.setItem(
      BOARD_PREFERENCES_KEY,
      JSON.stringify({ selectedTab: 'ARCHIVE', sorting: 'navn', grouping: 'x' }),
    )
    answer({ NEW: () => ok([ticket(1)]), ARCHIVE: () => ok([ticket(2, 'CLOSED')]) })
    const { wrapper } = mountBoard()
    await flushPromises()
    expect(requested().sort()).toEqual(['?group=ACTIVE', '?group=ARCHIVE', '?group=NEW', 'ships', 'statuses', 'users'])
    expect(wrapper.text()).toContain('1 av 1 saker')
    // Reading wrote nothing: the bad fields stay until the user changes a value.
    expect(JSON.parse(localStorage.getItem(BOARD_PREFERENCES_KEY)!)).toMatchObject({ sorting: 'navn' })
    await wrapper.find('input[type="search"]').setValue('sak')
    await flushPromises()
    expect(localStorage.getItem(BOARD_PREFERENCES_KEY)).toBe(
      '{"selectedTab":"ARCHIVE","searchText":"sak","grouping":"none","sorting":"updated","onlyMine":false}',
    )
    wrapper.unmount()
  })

  it('loads again on each re-activation, but not while a load runs', async () => {
    let release!: () => void
    answer({ NEW: () => new Promise<Response>((resolve) => (release = () => resolve(ok([ticket(1)])))) })
    const { wrapper, shown } = mountBoard()
    await flushPromises()
    shown.value = false
    await flushPromises()
    shown.value = true
    await flushPromises()
    expect(requested()).toHaveLength(6)
    release()
    await flushPromises()
    shown.value = false
    await flushPromises()
    shown.value = true
    await flushPromises()
    expect(requested()).toHaveLength(12)
    wrapper.unmount()
  })

  it('keeps the earlier tickets when a list fails, and explains a failed side list', async () => {
    answer({ NEW: () => ok([ticket(1)]), users: () => new Response('{"success":false}') })
    const { wrapper } = mountBoard()
    await flushPromises()
    expect(wrapper.text()).toContain('Noe skips- eller brukerinformasjon kunne ikke hentes.')
    expect(wrapper.text()).toContain('«Vis kun mine» er utilgjengelig')
    answer({ ACTIVE: () => new Response('{"success":false,"message":"Tjenesten er nede."}', { status: 503 }) })
    await wrapper.find('.board-actions button').trigger('click')
    await flushPromises()
    expect(wrapper.find('[role="alert"]').text()).toBe('Tjenesten er nede. Viser sist innlastede saker.')
    expect(wrapper.text()).toContain('1 av 1 saker')
    wrapper.unmount()
  })
})
