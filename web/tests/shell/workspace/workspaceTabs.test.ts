import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick, onBeforeUnmount, ref, watch } from 'vue'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia } from 'pinia'
import {
  createMemoryHistory,
  createRouter,
  useRoute,
  type RouteLocationNormalizedLoaded,
  type Router,
} from 'vue-router'
import WorkspaceTabs from '@/shell/workspace/WorkspaceTabs.vue'
import { useWorkspaceConfirmLeave, useWorkspaceTab, useWorkspaceTabActive } from '@/shell/workspace/context'

const host = vi.hoisted(() => ({
  desktop: false,
  decide: null as null | (() => boolean | Promise<boolean>),
  ask: null as unknown as ReturnType<typeof vi.fn<(options: unknown) => Promise<boolean>>>,
}))
vi.mock('@/host/window', () => ({
  isDesktopShell: () => host.desktop,
  onCloseRequested: (decide: () => boolean | Promise<boolean>) => {
    host.decide = decide
    return Promise.resolve(() => (host.decide = null))
  },
}))
vi.mock('@/host/dialog', () => ({ askQuestion: (options: unknown) => host.ask(options) }))

// A page that ticks ten times a second, but only while its tab is in front.
const ticks: Record<string, number> = {}
const seenRoutes: RouteLocationNormalizedLoaded[] = []
const TickerPage = defineComponent({
  name: 'TickerPage',
  setup() {
    const route = useRoute()
    seenRoutes.push(route)
    const key = route.path
    ticks[key] = 0
    const active = useWorkspaceTabActive()
    let timer: ReturnType<typeof setInterval> | undefined
    watch(
      active,
      (on) => {
        clearInterval(timer)
        if (on) timer = setInterval(() => ticks[key]!++, 100)
      },
      { immediate: true },
    )
    onBeforeUnmount(() => clearInterval(timer))
    return () => h('p', `ticks ${ticks[key]}`)
  },
})

// A page with two independent sources of unsaved input and a title of its own.
const editor = { title: ref('Skjema'), first: ref(false), second: ref(false) }
const EditorPage = defineComponent({
  name: 'EditorPage',
  setup() {
    useWorkspaceTab({ title: () => editor.title.value, dirty: editor.first })
    useWorkspaceTab({ dirty: () => editor.second.value })
    return () => h('input', { class: 'editor-field' })
  },
})

let router: Router
let wrapper: VueWrapper

async function mountWorkspace(start: string): Promise<void> {
  router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', name: 'dashboard', component: TickerPage, meta: { tabTitle: 'Hjem' } },
      { path: '/a', name: 'a', component: TickerPage, meta: { title: 'A' } },
      { path: '/b', name: 'b', component: EditorPage, meta: { title: 'B' } },
    ],
  })
  await router.push(start)
  wrapper = mount(WorkspaceTabs, { global: { plugins: [createPinia(), router] }, attachTo: document.body })
  await flushPromises()
}

const tabIds = () =>
  (wrapper.vm as unknown as { store: { tabs: { id: string; dirty: boolean; title: string }[] } }).store.tabs
const find = (id: string) => tabIds().find((tab) => tab.id === id)

function press(key: string, init: KeyboardEventInit = {}): void {
  window.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey: true, bubbles: true, cancelable: true, ...init }))
}

beforeEach(() => {
  host.desktop = false
  host.decide = null
  host.ask = vi.fn(async (_options: unknown) => true)
  Object.assign(editor, { title: ref('Skjema'), first: ref(false), second: ref(false) })
  seenRoutes.length = 0
})

afterEach(() => {
  if (wrapper?.vm) wrapper.unmount()
  vi.useRealTimers()
})

describe('tab pages', () => {
  it('a page in a background tab pauses its timers, keeps its state and sees its own route', async () => {
    vi.useFakeTimers()
    await mountWorkspace('/a')
    vi.advanceTimersByTime(1000)
    expect(ticks['/a']).toBe(10)

    await router.push('/')
    await nextTick()
    vi.advanceTimersByTime(1000)
    expect(ticks['/a']).toBe(10)
    expect(ticks['/']).toBe(10)
    expect(seenRoutes[0]!.path).toBe('/a')

    await router.push('/a')
    await nextTick()
    vi.advanceTimersByTime(500)
    expect(ticks['/a']).toBe(15)
    expect(seenRoutes).toHaveLength(2)
    expect(wrapper.findAll('[role="tabpanel"]').filter((p) => p.attributes('hidden') === undefined)).toHaveLength(1)
  })

  it('the tab is dirty while any of its sources is; blank titles are ignored and long ones cut', async () => {
    await mountWorkspace('/b')
    const tab = () => find('b:[]')!
    expect(tab().title).toBe('Skjema')
    editor.first.value = true
    editor.second.value = true
    editor.first.value = false
    expect(tab().dirty).toBe(true)
    editor.second.value = false
    expect(tab().dirty).toBe(false)
    editor.title.value = '   '
    await nextTick()
    expect(tab().title).toBe('Skjema')
    editor.title.value = 'x'.repeat(200)
    await nextTick()
    expect(tab().title).toHaveLength(160)
    expect(wrapper.find('[role="tab"][aria-selected="true"]').attributes('title')).toBe('x'.repeat(160))
  })

  it('outside a tab the helpers are inert', async () => {
    let active: boolean | undefined
    let confirmed: boolean | undefined
    const Outside = defineComponent({
      setup() {
        active = useWorkspaceTabActive().value
        void useWorkspaceConfirmLeave()().then((v) => (confirmed = v))
        expect(useWorkspaceTab({ dirty: () => true })).toBeUndefined()
        return () => null
      },
    })
    mount(Outside).unmount()
    await flushPromises()
    expect([active, confirmed]).toEqual([true, true])
  })
})

describe('tab bar', () => {
  it('arrow keys wrap, Ctrl+Tab cycles, and the list of all tabs closes on Escape or an outside click', async () => {
    await mountWorkspace('/')
    await router.push('/a')
    await router.push('/b')
    const active = () => wrapper.find('[role="tab"][aria-selected="true"]').text()
    await wrapper.findAll('[role="tab"]')[0]!.trigger('click')
    await flushPromises()
    await wrapper.findAll('[role="tab"]')[0]!.trigger('keydown', { key: 'ArrowLeft' })
    await flushPromises()
    expect(active()).toBe('Skjema')
    expect(document.activeElement?.id).toBe('workspace-tab-b%3A%5B%5D')
    press('Tab')
    await flushPromises()
    expect(active()).toBe('Hjem')

    // The tab list holds the three tab buttons alone; their close buttons stand beside it. The toggle's name says
    // the number it shows.
    const owned = wrapper.find('[role="tablist"]').attributes('aria-owns')!.split(' ')
    expect(owned).toEqual(wrapper.findAll('[role="tab"]').map((tab) => tab.attributes('id')))
    expect(wrapper.find('[role="tablist"] button').exists()).toBe(false)
    const toggle = wrapper.find('.workspace-tab-list-toggle')
    expect([toggle.text(), toggle.attributes('aria-label')]).toEqual(['3', 'Vis alle åpne faner: 3'])
    await toggle.trigger('click')
    expect(wrapper.find('#workspace-open-tabs').findAll('li')).toHaveLength(3)
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    await nextTick()
    expect(wrapper.find('#workspace-open-tabs').exists()).toBe(false)
    await toggle.trigger('click')
    await wrapper.find('#workspace-open-tabs button').trigger('keydown', { key: 'Escape' })
    expect(wrapper.find('#workspace-open-tabs').exists()).toBe(false)
    expect(document.activeElement).toBe(toggle.element)
  })
})

describe('closing dirty tabs', () => {
  it.each([
    [false, ['home', 'b:[]'], 'b:[]'],
    [true, ['home'], 'home'],
  ])('Ctrl+W on a dirty tab, answer %s, leaves %j', async (answer, left, active) => {
    host.ask = vi.fn(async (_options: unknown) => answer)
    await mountWorkspace('/')
    await router.push('/b')
    editor.first.value = true
    wrapper.find('.editor-field').element.dispatchEvent(new Event('focus'))
    press('w')
    await flushPromises()
    expect(host.ask).toHaveBeenCalledTimes(1)
    expect(host.ask).toHaveBeenCalledWith({
      title: 'Ulagrede endringer',
      message: '«Skjema» har ulagrede endringer. Vil du forkaste dem?',
      kind: 'warning',
      okLabel: 'Forkast',
      cancelLabel: 'Behold',
    })
    expect(tabIds().map((t) => t.id)).toEqual(left)
    expect(router.currentRoute.value.name === 'dashboard' ? 'home' : 'b:[]').toBe(active)
  })

  it('Alt+Ctrl+W does nothing; a second close while the question shows is dropped', async () => {
    let answer!: (v: boolean) => void
    host.ask = vi.fn((_options: unknown) => new Promise<boolean>((resolve) => (answer = resolve)))
    await mountWorkspace('/')
    await router.push('/b')
    editor.first.value = true
    press('w', { altKey: true })
    expect(host.ask).not.toHaveBeenCalled()
    press('w')
    press('W', { shiftKey: true })
    await wrapper.findAll('.workspace-tab-close')[0]!.trigger('click')
    expect(host.ask).toHaveBeenCalledTimes(1)
    answer(false)
    await flushPromises()
    expect(tabIds()).toHaveLength(2)
  })

  it('the lone home tab cannot be closed', async () => {
    await mountWorkspace('/')
    expect(wrapper.find('.workspace-tab-close').attributes('disabled')).toBeDefined()
    press('w')
    await flushPromises()
    expect(tabIds().map((t) => t.id)).toEqual(['home'])
  })
})

describe('window close', () => {
  it('passes while nothing is dirty, asks once while something is, and passes after the agreement', async () => {
    host.desktop = true
    let answer!: (v: boolean) => void
    host.ask = vi.fn((_options: unknown) => new Promise<boolean>((resolve) => (answer = resolve)))
    await mountWorkspace('/b')
    const decide = host.decide!
    expect(await decide()).toBe(true)

    editor.first.value = true
    const first = decide()
    expect(await decide()).toBe(false)
    answer(false)
    expect(await first).toBe(false)
    expect(host.ask).toHaveBeenCalledTimes(1)
    expect(host.ask.mock.calls[0]![0]).toMatchObject({
      message: '«Åpne faner» har ulagrede endringer. Vil du forkaste dem?',
    })

    const again = decide()
    answer(true)
    expect(await again).toBe(true)
    expect(await decide()).toBe(true)
    expect(host.ask).toHaveBeenCalledTimes(2)

    wrapper.unmount()
    expect(host.decide).toBeNull()
  })

  it('page unload is held back while a tab is dirty', async () => {
    await mountWorkspace('/b')
    const event = () => new Event('beforeunload', { cancelable: true })
    const clean = event()
    window.dispatchEvent(clean)
    expect(clean.defaultPrevented).toBe(false)
    editor.second.value = true
    const dirty = event()
    window.dispatchEvent(dirty)
    expect(dirty.defaultPrevented).toBe(true)
  })
})
