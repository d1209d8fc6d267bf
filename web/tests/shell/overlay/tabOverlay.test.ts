import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { computed, defineComponent, h, KeepAlive, nextTick, provide, ref, Teleport, type PropType } from 'vue'
import { mount, type VueWrapper } from '@vue/test-utils'
import { useTabOverlay } from '@/shell/overlay/useTabOverlay'
import { lockBodyScroll } from '@/shell/overlay/scrollLock'
import { WORKSPACE_TAB_KEY, type WorkspaceTabContext } from '@/shell/workspace/context'

// A page with two overlays (say a lightbox and a chooser), each opened by its own button.
const Overlay = defineComponent({
  props: { name: { type: String, required: true } },
  setup(props) {
    const open = ref(false)
    const overlay = useTabOverlay(open)
    return () => [
      h('button', { class: `toggle-${props.name}`, onClick: () => (open.value = !open.value) }),
      h(Teleport, { to: 'body', disabled: overlay.inPage.value }, [
        open.value ? h('div', { class: `overlay overlay-${props.name}` }) : null,
      ]),
    ]
  },
})
const Page = defineComponent({
  props: { tab: { type: String, required: true } },
  setup: (props) => () =>
    h('div', { class: `page page-${props.tab}` }, [
      h(Overlay, { name: `${props.tab}1` }),
      h(Overlay, { name: `${props.tab}2` }),
    ]),
})
// A workspace tab as the shell draws it: its page kept alive while the tab is in the background.
const Tab = defineComponent({
  props: {
    id: { type: String, required: true },
    front: { type: Object as PropType<{ value: string }>, required: true },
  },
  setup(props) {
    const active = computed(() => props.front.value === props.id)
    provide(WORKSPACE_TAB_KEY, { active } as unknown as WorkspaceTabContext)
    return () =>
      h('section', { class: `tab-${props.id}`, hidden: !active.value }, [
        h(KeepAlive, null, [active.value ? h(Page, { tab: props.id }) : null]),
      ])
  },
})

let wrapper: VueWrapper
const front = ref('a')
const locked = () => document.body.style.overflow === 'hidden'
// Every page element seen, so an overlay inside a page kept in the background can still be found.
const pages = new Set<Element>()
/** Where an overlay is drawn: over the window (a child of the body), inside a page, or nowhere (closed). */
function placeOf(name: string): 'window' | 'page in front' | 'page in background' | 'closed' {
  const drawn = document.querySelector(`.overlay-${name}`)
  if (drawn) return drawn.parentElement === document.body ? 'window' : 'page in front'
  const kept = [...pages].some((page) => !page.isConnected && page.querySelector(`.overlay-${name}`))
  return kept ? 'page in background' : 'closed'
}

async function click(name: string) {
  ;(document.querySelector(`.toggle-${name}`) as HTMLElement).click()
  await nextTick()
}
async function bringToFront(id: string) {
  front.value = id
  await nextTick()
  for (const page of document.querySelectorAll('.page')) pages.add(page)
}

beforeEach(async () => {
  document.body.style.overflow = 'auto'
  front.value = 'a'
  wrapper = mount(() => [h(Tab, { id: 'a', front }), h(Tab, { id: 'b', front })], { attachTo: document.body })
  await bringToFront('b')
  await bringToFront('a')
})
afterEach(() => wrapper.unmount())

describe('useTabOverlay', () => {
  it('covers the window only while its tab is in front, and is hidden with its page otherwise', async () => {
    await click('a1')
    expect(placeOf('a1')).toBe('window')
    expect(locked()).toBe(true)

    await bringToFront('b')
    expect(placeOf('a1')).toBe('page in background')
    expect(document.querySelectorAll('.overlay')).toHaveLength(0)
    expect(locked()).toBe(false)

    await bringToFront('a')
    expect(placeOf('a1')).toBe('window')
    expect(locked()).toBe(true)
    await click('a1')
    expect(placeOf('a1')).toBe('closed')
    expect(locked()).toBe(false)
    expect(document.body.style.overflow).toBe('auto')
  })

  it("two overlays never clear each other's lock, in one tab or across tabs", async () => {
    await click('a1')
    await click('a2')
    await click('a1')
    expect(locked()).toBe(true)

    await bringToFront('b')
    expect(locked()).toBe(false)
    await click('b1')
    expect(placeOf('b1')).toBe('window')
    expect(locked()).toBe(true)

    await bringToFront('a')
    expect(locked()).toBe(true)
    await click('a2')
    expect(locked()).toBe(false)
    expect(document.body.style.overflow).toBe('auto')
  })

  it('an overlay without the scroll lock still follows its tab but never locks the body', async () => {
    const Unlocked = defineComponent({
      setup() {
        const overlay = useTabOverlay(true, { scrollLock: false })
        return () => h(Teleport, { to: 'body', disabled: overlay.inPage.value }, [h('div', { class: 'overlay-free' })])
      },
    })
    const active = ref(true)
    const page = mount(Unlocked, {
      attachTo: document.body,
      global: { provide: { [WORKSPACE_TAB_KEY as symbol]: { active } } },
    })
    expect(document.querySelector('.overlay-free')!.parentElement).toBe(document.body)
    expect(locked()).toBe(false)
    active.value = false
    await nextTick()
    expect(document.querySelector('.overlay-free')!.parentElement).not.toBe(document.body)
    page.unmount()
    expect(document.body.style.overflow).toBe('auto')
  })

  it('a closed tab lets go of its lock', async () => {
    await click('a1')
    wrapper.unmount()
    expect(locked()).toBe(false)
    wrapper = mount(() => null)
  })
})

describe('lockBodyScroll', () => {
  it('counts its holders, and a hold let go twice counts once', () => {
    document.body.style.overflow = 'scroll'
    const first = lockBodyScroll()
    const second = lockBodyScroll()
    first()
    first()
    expect(locked()).toBe(true)
    second()
    expect(document.body.style.overflow).toBe('scroll')
  })
})
