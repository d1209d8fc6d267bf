import { afterEach, describe, expect, it } from 'vitest'
import { computed, defineComponent, h, nextTick, provide, ref } from 'vue'
import { mount, type VueWrapper } from '@vue/test-utils'
import PictureLightbox from '@/shell/overlay/PictureLightbox.vue'
import { WORKSPACE_TAB_KEY, type WorkspaceTabContext } from '@/shell/workspace/context'

const open = ref(false)
const index = ref(0)
const count = ref(3)
const front = ref(true)

// A page in a workspace tab holding the lightbox over `count` pictures.
const Page = defineComponent({
  setup() {
    provide(WORKSPACE_TAB_KEY, { active: computed(() => front.value) } as unknown as WorkspaceTabContext)
    return () =>
      h(
        PictureLightbox,
        {
          open: open.value,
          'onUpdate:open': (value: boolean) => (open.value = value),
          index: index.value,
          'onUpdate:index': (value: number) => (index.value = value),
          count: count.value,
        },
        { default: () => h('img', { class: 'lightbox-picture', alt: `bilde ${index.value + 1}` }) },
      )
  },
})

let wrapper: VueWrapper | undefined
async function openAt(at: number, pictures = 3) {
  front.value = true
  count.value = pictures
  index.value = at
  open.value = true
  wrapper = mount(Page, { attachTo: document.body })
  await nextTick()
}
async function press(key: string) {
  const event = new KeyboardEvent('keydown', { key, cancelable: true })
  window.dispatchEvent(event)
  await nextTick()
  return event.defaultPrevented
}
const dialog = () => document.querySelector('[role="dialog"][aria-label="Bildevisning"]')
// Over the window (teleported out of the mounted page) or inside the page.
const inPage = () => dialog()?.closest('[data-v-app]') != null

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  open.value = false
})

describe('PictureLightbox', () => {
  it('pages with the arrow keys and the buttons, wrapping around at both ends, and closes on Escape', async () => {
    await openAt(2)
    expect([dialog() != null, inPage()]).toEqual([true, false])
    expect(await press('ArrowRight')).toBe(true)
    expect(index.value).toBe(0)
    await press('ArrowLeft')
    expect(index.value).toBe(2)
    ;(document.querySelector('[aria-label="Forrige bilde"]') as HTMLElement).click()
    ;(document.querySelector('[aria-label="Neste bilde"]') as HTMLElement).click()
    ;(document.querySelector('[aria-label="Neste bilde"]') as HTMLElement).click()
    expect(index.value).toBe(0)
    expect(await press('a')).toBe(false)
    expect(await press('Escape')).toBe(true)
    expect(open.value).toBe(false)
    expect(dialog()).toBeNull()
    // Closed, the keys are the page's again.
    expect(await press('ArrowRight')).toBe(false)
    expect(index.value).toBe(0)
  })

  it('shows no paging buttons for one picture, and closes on a click beside the picture', async () => {
    await openAt(0, 1)
    expect(document.querySelectorAll('.lightbox-nav')).toHaveLength(0)
    ;(document.querySelector('.lightbox-picture') as HTMLElement).click()
    expect(open.value).toBe(true)
    ;(dialog() as HTMLElement).click()
    expect(open.value).toBe(false)
  })

  it('hears no key while its tab is in the background, and stays open inside its page', async () => {
    await openAt(1)
    front.value = false
    await nextTick()
    expect(await press('Escape')).toBe(false)
    expect(await press('ArrowRight')).toBe(false)
    expect([open.value, index.value]).toEqual([true, 1])
    expect([dialog() != null, inPage()]).toEqual([true, true])
    front.value = true
    await nextTick()
    await press('ArrowRight')
    expect(index.value).toBe(2)
  })

  it('takes the focus on "Lukk", keeps Tab inside with the rest of the page inert, and gives the focus back', async () => {
    const picture = document.body.appendChild(document.createElement('button'))
    picture.focus()
    await openAt(0)
    await nextTick()
    const close = document.querySelector<HTMLElement>('[aria-label="Lukk"]')!
    const next = document.querySelector<HTMLElement>('[aria-label="Neste bilde"]')!
    expect(document.activeElement).toBe(close)
    // The page the viewer came from and everything else beside it.
    expect([picture.hasAttribute('inert'), wrapper!.element.parentElement!.hasAttribute('inert')]).toEqual([true, true])
    expect(dialog()!.hasAttribute('inert')).toBe(false)
    // Tab past the last button comes round to the first, Shift+Tab before the first to the last.
    next.focus()
    next.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true, cancelable: true }))
    expect(document.activeElement).toBe(close)
    close.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', shiftKey: true, bubbles: true, cancelable: true }))
    expect(document.activeElement).toBe(next)
    await press('Escape')
    await nextTick()
    await nextTick()
    expect(document.activeElement).toBe(picture)
    expect(document.querySelectorAll('[inert]')).toHaveLength(0)
    picture.remove()
  })
})
