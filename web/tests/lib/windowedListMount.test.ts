// The windowed list in a component under jsdom, with the browser's layout played by stubs: boxes' rectangles come
// from a table, and computed overflow follows the browser's rule that a box scrolling one way clips the other too.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { defineComponent, h, nextTick } from 'vue'
import { useWindowedList, WINDOW_KEY, type WindowSlot } from '@/lib/windowedList'

// Mounting in jsdom is slow on a loaded machine.
vi.setConfig({ testTimeout: 30_000 })

const ROW = 30.25 // a row's layout height; offsetHeight says 30
const COUNT = 200
const VIEW = 500 // the page's scrolling box: the window's top 500 px

let pageScrolled = 0
const rects = new Map<Element, () => { top: number; height: number }>()

function rect(top: number, height: number): DOMRect {
  return { top, height, bottom: top + height, left: 0, right: 400, width: 400, x: 0, y: top, toJSON: () => ({}) }
}

beforeEach(() => {
  pageScrolled = 0
  rects.clear()
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const of = rects.get(this)
    if (of) return rect(of().top, of().height)
    if (this.hasAttribute(WINDOW_KEY)) return rect(0, ROW)
    return rect(0, 0)
  })
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return this.hasAttribute(WINDOW_KEY) ? Math.round(ROW) : 0
  })
  vi.spyOn(Element.prototype, 'getClientRects').mockImplementation(() => [rect(0, 1)] as unknown as DOMRectList)
  const computed = window.getComputedStyle
  vi.spyOn(window, 'getComputedStyle').mockImplementation((element, pseudo) => {
    const style = computed(element, pseudo)
    const x = style.overflowX || 'visible'
    const y = style.overflowY || 'visible'
    // A box that scrolls sideways computes `overflow-y: auto` too.
    const coupled = y === 'visible' && x !== 'visible' ? 'auto' : y
    return new Proxy(style, { get: (target, key) => (key === 'overflowY' ? coupled : Reflect.get(target, key)) })
  })
})

afterEach(() => vi.restoreAllMocks())

/** A page box scrolling vertically, holding a box that scrolls only sideways, holding the list. */
const Page = defineComponent({
  setup(_, { expose }) {
    const windowed = useWindowedList({ count: () => COUNT, keyOf: (i) => i, estimate: 40, margin: 200 })
    expose({ windowed })
    return () =>
      h('div', { class: 'page', style: 'overflow-y: auto' }, [
        h('div', { class: 'sideways', style: 'overflow-x: auto' }, [
          h(
            'div',
            { ref: windowed.listEl },
            windowed.slots.value.map((slot: WindowSlot) =>
              slot.gap !== undefined
                ? h('div', { key: slot.key, class: 'gap', 'data-gap': slot.gap })
                : h('div', { key: slot.key, [WINDOW_KEY]: String(slot.index) }, `Rad ${slot.index}`),
            ),
          ),
        ]),
      ])
  },
})

async function mounted() {
  const wrapper = mount(Page, { attachTo: document.body })
  const page = wrapper.find('.page').element
  const sideways = wrapper.find('.sideways').element
  const list = sideways.firstElementChild!
  const fullHeight = () => COUNT * ROW
  rects.set(page, () => ({ top: 0, height: VIEW }))
  // The sideways box is as tall as the list and moves with the page's scrolling.
  rects.set(sideways, () => ({ top: -pageScrolled, height: fullHeight() }))
  rects.set(list, () => ({ top: -pageScrolled, height: fullHeight() }))
  // Mounting measured nothing yet (the stubs came after the first render): show the page scrolled to the top.
  page.dispatchEvent(new Event('scroll'))
  await settle()
  return { wrapper, page }
}

const settle = async () => {
  for (let i = 0; i < 4; i++) await nextTick()
}
const rendered = (wrapper: ReturnType<typeof mount>) =>
  wrapper.findAll(`[${WINDOW_KEY}]`).map((row) => Number(row.attributes(WINDOW_KEY)))
const gaps = (wrapper: ReturnType<typeof mount>) =>
  wrapper.findAll('.gap').map((gap) => Number(gap.attributes('data-gap')))

describe('useWindowedList in a page', () => {
  it('counts rows with their heights to the fraction, so the gaps stand for the rows exactly', async () => {
    const { wrapper } = await mounted()
    const shown = rendered(wrapper)
    expect(shown[0]).toBe(0)
    // The rows not rendered count with the mean of the measured ones: 30.25, not the rounded 30.
    const total = gaps(wrapper).reduce((a, b) => a + b, 0) + shown.length * ROW
    expect(total).toBe(COUNT * ROW)
    wrapper.unmount()
  })

  it('follows the box that scrolls, not the one that only scrolls sideways', async () => {
    const { wrapper, page } = await mounted()
    pageScrolled = 3000 // rows 99 onwards at the top of the view
    page.dispatchEvent(new Event('scroll'))
    await settle()
    const shown = rendered(wrapper)
    expect(shown).toContain(100)
    expect(shown).toContain(110)
    expect(shown).not.toContain(0)
    wrapper.unmount()
  })
})
