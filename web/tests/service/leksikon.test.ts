// The lexicon reader: the slide order from the build's list, the empty-folder error, paging by page number, by the
// page field and by keys (defaults suppressed only for paging keys), and the fullscreen's share of the body's scroll
// lock with the GNSS guide's full-screen view in another tab.
import { afterEach, describe, expect, it } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import LeksikonView from '@/features/service/LeksikonView.vue'
import GpsSetupView from '@/features/service/GpsSetupView.vue'
import { compareSlideNames, slidesFrom, useLeksikonReader } from '@/features/service/leksikon'
import { mountPage, type MountedPage } from '../products/mountPage'

/** The build's list for `n` slides, in a shuffled order. */
function slideList(n: number): Record<string, string> {
  const numbers = Array.from({ length: n }, (_, i) => i + 1)
  for (let i = numbers.length - 1; i > 0; i--) {
    const j = (i * 7919) % (i + 1)
    ;[numbers[i], numbers[j]] = [numbers[j], numbers[i]]
  }
  return Object.fromEntries(
    numbers.map((k) => [`/gen/gremunds-leksikon/Lysbilde${k}.PNG`, `/assets/Lysbilde${k}-h.PNG`]),
  )
}

function reader(active = { value: true }) {
  const r = useLeksikonReader({ images: () => slideList(87), tabActive: () => active.value })
  r.loadSlides()
  r.imageLoaded.value = true
  return r
}

describe('the slide list', () => {
  it('orders 87 shuffled names 1 … 87 by their numbers', () => {
    const slides = slidesFrom(slideList(87))
    expect(slides.map((s) => s.name)).toEqual(Array.from({ length: 87 }, (_, i) => `Lysbilde${i + 1}.PNG`))
    expect(slides[0]).toEqual({ name: 'Lysbilde1.PNG', url: '/assets/Lysbilde1-h.PNG' })
    expect(slidesFrom({ 'Lysbilde3.PNG': 'u' })[0].name).toBe('Lysbilde3.PNG')
    expect(compareSlideNames('lysbilde2.png', 'Lysbilde10.PNG')).toBeLessThan(0)
  })

  it('fails an empty folder with the reader text', () => {
    const r = useLeksikonReader({ images: () => ({}), tabActive: () => true })
    r.loadSlides()
    expect([r.loading.value, r.errorText.value, r.count.value]).toEqual([
      false,
      'Fant ingen bilder i src/assets/images/gremunds-leksikon.',
      0,
    ])
    r.goToPage(3)
    expect(r.currentPage.value).toBe(1)
  })
})

describe('paging', () => {
  it.each([
    [0, 1],
    [-3, 1],
    [200, 87],
    [44, 44],
  ])('goToPage(%d) shows page %d, the field following', (n, page) => {
    const r = reader()
    r.goToPage(n)
    expect([r.currentPage.value, r.pageField.value]).toEqual([page, page])
    expect(r.imageLoaded.value).toBe(page === 1)
  })

  it.each([
    ['0', 1],
    ['-3', 1],
    ['200', 87],
    ['2.5', 3],
    ['2.4', 2],
    ['', 5],
    ['   ', 5],
    ['abc', 5],
    ['5', 5],
  ])('applying the field %j shows page %d', (field, page) => {
    const r = reader()
    r.goToPage(5)
    r.imageLoaded.value = true
    r.pageField.value = field
    r.applyPageInput()
    expect([r.currentPage.value, r.pageField.value]).toEqual([page, page])
    // The same page keeps its image: no loading overlay.
    if (page === 5) expect(r.imageLoaded.value).toBe(true)
  })

  it('shows the progress: 1 % on page 1, 51 % on 44 and 100 % on 87', () => {
    const r = reader()
    const texts = [1, 44, 87].map((p) => (r.goToPage(p), r.progressText.value))
    expect(texts).toEqual(['1 %', '51 %', '100 %'])
  })
})

describe('keys', () => {
  const press = (r: ReturnType<typeof reader>, key: string, target?: Element) => {
    const event = new KeyboardEvent('keydown', { key, cancelable: true })
    if (target) Object.defineProperty(event, 'target', { value: target })
    r.handleReaderKeydown(event)
    return event.defaultPrevented
  }

  it.each([
    [1, 'ArrowRight', 2, true],
    [1, 'ArrowDown', 2, true],
    [1, 'PageDown', 2, true],
    [1, 'End', 87, true],
    [1, 'ArrowLeft', 1, true],
    [1, 'ArrowUp', 1, true],
    [1, 'PageUp', 1, true],
    [1, 'Home', 1, true],
    [87, 'ArrowRight', 87, true],
    [87, 'ArrowDown', 87, true],
    [87, 'PageDown', 87, true],
    [87, 'End', 87, true],
    [87, 'ArrowLeft', 86, true],
    [87, 'PageUp', 86, true],
    [87, 'Home', 1, true],
    [1, 'Escape', 1, false],
    [1, 'a', 1, false],
  ])('on page %d, %s goes to page %d (default suppressed: %s)', (from, key, to, suppressed) => {
    const r = reader()
    r.goToPage(from)
    r.imageLoaded.value = true
    expect(press(r, key)).toBe(suppressed)
    expect(r.currentPage.value).toBe(to)
    expect(r.imageLoaded.value).toBe(from === to)
  })

  it('leaves fields to themselves (Escape leaves the field) and ignores keys in an inactive tab', () => {
    const active = { value: true }
    const r = reader(active)
    const input = document.createElement('input')
    document.body.append(input)
    input.focus()
    expect(press(r, 'ArrowRight', input)).toBe(false)
    expect(r.currentPage.value).toBe(1)
    press(r, 'Escape', input)
    expect(document.activeElement).not.toBe(input)
    input.remove()
    r.toggleFullscreen()
    active.value = false
    expect(press(r, 'End')).toBe(false)
    press(r, 'Escape')
    expect([r.currentPage.value, r.fullscreen.value]).toEqual([1, true])
    active.value = true
    press(r, 'Escape')
    expect(r.fullscreen.value).toBe(false)
  })
})

/** The page with its own slide list in place of the build's. */
const withSlides = (images: Record<string, string>) =>
  defineComponent({ render: () => h(LeksikonView, { images: () => images }) })

describe('the page', () => {
  const pages: MountedPage[] = []
  afterEach(() => {
    pages.splice(0).forEach((p) => p.page.unmount())
    document.body.style.overflow = ''
  })

  it('opens on slide 1 and shows the error card for an empty folder', async () => {
    // The build's own list (npm run build or npm run assets makes the slides first).
    const built = mountPage(LeksikonView)
    pages.push(built)
    await nextTick()
    expect(document.title).toBe('Gremunds leksikon – ZELMO Intern')
    expect(built.page.find('.lx-meta').text()).toBe('87 sider • Side 1')
    expect(built.page.find('.lx-slide').attributes('alt')).toBe('Gremunds leksikon – side 1')
    built.page.unmount()
    pages.splice(0)
    const empty = mountPage(withSlides({}))
    pages.push(empty)
    await nextTick()
    expect(empty.page.find('[role="alert"]').text()).toContain(
      'Fant ingen bilder i src/assets/images/gremunds-leksikon.',
    )
    expect(empty.page.find('.lx-toolbar').exists()).toBe(false)
  })

  it('keeps one tab from clearing the scroll lock that another tab holds', async () => {
    const lexicon = mountPage(withSlides(slideList(3)))
    const gps = mountPage(GpsSetupView)
    pages.push(lexicon)
    // The GNSS view open in its tab, then the lexicon's tab in front with its fullscreen on.
    await gps.page.find('.gps-shot').trigger('click')
    expect(document.body.style.overflow).toBe('hidden')
    gps.active.value = false
    await lexicon.page.find('[title="Fullskjerm"]').trigger('click')
    expect(document.querySelector('.lx-fullscreen')?.parentElement).toBe(document.body)
    // Closing the GNSS guide's tab leaves the lexicon's fullscreen locked.
    gps.page.unmount()
    expect(document.body.style.overflow).toBe('hidden')
    await (document.querySelector('.lx-fs-close') as HTMLElement).click()
    await nextTick()
    expect(document.body.style.overflow).toBe('')
  })
})
