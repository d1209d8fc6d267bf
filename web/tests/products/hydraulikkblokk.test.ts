import { afterEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import HydraulikkblokkView from '@/features/products/HydraulikkblokkView.vue'
import { drawingWidth, steppedZoom, visibleValveBlockComponents, zoomLabel } from '@/features/products/hydraulikkblokk'
import { valveBlockComponents, type ValveBlockFilter } from '@/features/products/hydraulikkblokkData'
import { mountPage, type MountedPage } from './mountPage'

describe('valve-block register', () => {
  it.each<[string, ValveBlockFilter, number[]]>([
    ['', 'alle', [2, 3, 4, 5, 6, 8, 9, 11]],
    ['od15', 'alle', [2, 3, 6]],
    ['bar', 'alle', [4, 5, 9, 11]],
    ['Haldro', 'alle', [11]],
    // By number or detail.
    ['5', 'alle', [2, 3, 5, 6, 8]],
    // The detail holds "02"; the padded badge is not searched.
    ['02', 'alle', [2, 6]],
    ['11', 'alle', [3, 11]],
    // Descriptions and categories are not searched.
    ['normalt', 'alle', []],
    ['ventil', 'alle', []],
    // No folding.
    ['nod', 'alle', []],
    ['nød', 'alle', [6, 8]],
    [' TENSION ', 'alle', [3, 4]],
    ['', 'trykk', [4, 9, 11]],
    ['displacement', 'trykk', [9, 11]],
    ['tension', 'justering', []],
    ['', 'ventil', [2, 3, 6, 8]],
    ['min load', 'justering', [5]],
  ])('%j with the filter %s shows %j', (query, filter, expected) => {
    expect(visibleValveBlockComponents(valveBlockComponents, filter, query).map((c) => c.number)).toEqual(expected)
  })
})

describe('lightbox zoom', () => {
  const press = (from: number, step: number, times: number) => {
    const seen: number[] = []
    let zoom = from
    for (let i = 0; i < times; i++) seen.push((zoom = steppedZoom(zoom, step)))
    return seen
  }

  it('steps by 0.2 without drift, up to 300 % and 3180 px and no further', () => {
    const up = press(1, 0.2, 11)
    expect(up.map(zoomLabel)).toEqual([
      '120 %',
      '140 %',
      '160 %',
      '180 %',
      '200 %',
      '220 %',
      '240 %',
      '260 %',
      '280 %',
      '300 %',
      '300 %',
    ])
    expect(up).toEqual([1.2, 1.4, 1.6, 1.8, 2, 2.2, 2.4, 2.6, 2.8, 3, 3])
    expect(drawingWidth(up[9]!)).toBe(3180)
  })

  it('steps down to 60 % and 636 px and no further; the widths follow the zoom', () => {
    const down = press(1, -0.2, 3)
    expect(down).toEqual([0.8, 0.6, 0.6])
    expect(down.map(zoomLabel)).toEqual(['80 %', '60 %', '60 %'])
    expect([drawingWidth(0.6), drawingWidth(1), drawingWidth(1.4)]).toEqual([636, 1060, 1484])
    // Down and up again from the limit lands on the same values.
    expect(press(0.6, 0.2, 12).slice(-1)).toEqual([3])
  })
})

describe('valve-block page', () => {
  let mounted: MountedPage
  afterEach(() => {
    mounted.page.unmount()
    vi.restoreAllMocks()
  })

  const rows = () => mounted.page.findAll('.valve-row')
  const row = (number: string) => rows().find((r) => r.find('.valve-number').text() === number)!
  const lightbox = () => document.querySelector('[aria-label="Forstørret hydraulikktegning"]')
  const zoomText = () => document.querySelector('.valve-lightbox-zoom')?.textContent
  const imageWidth = () => (document.querySelector('.valve-lightbox-image') as HTMLElement).style.width
  const click = async (title: string) => {
    ;(document.querySelector(`.valve-lightbox [title="${title}"]`) as HTMLElement).click()
    await nextTick()
  }
  const escape = async () => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await nextTick()
  }

  it('keeps one row expanded, also through filtering, and the count badge at 8', async () => {
    mounted = mountPage(HydraulikkblokkView)
    expect(mounted.titles).toEqual(['Hydraulikkblokk'])
    expect(rows().map((r) => r.find('.valve-number').text())).toEqual(['02', '03', '04', '05', '06', '08', '09', '11'])

    await row('05').trigger('click')
    expect(row('05').find('.valve-sign').text()).toBe('−')
    expect(row('05').find('.valve-more').text()).toBe(
      'Komponent 5 · Oppgitt justeringsverdi for Min Load. Verifiser gjeldende prosedyre før justering. ' +
        'Se komponentnummer 5 i tegningen over.',
    )
    await mounted.page.find('select').setValue('ventil')
    expect(rows().some((r) => r.find('.valve-number').text() === '05')).toBe(false)
    await mounted.page.find('select').setValue('alle')
    expect(row('05').classes()).toContain('is-expanded')

    await row('03').trigger('click')
    expect(mounted.page.findAll('.valve-row.is-expanded').map((r) => r.find('.valve-number').text())).toEqual(['03'])
    expect(row('05').find('.valve-sign').text()).toBe('+')
    await row('03').trigger('click')
    expect(mounted.page.findAll('.valve-row.is-expanded')).toHaveLength(0)

    await mounted.page.find('input[aria-label="Søk etter komponent"]').setValue('normalt')
    expect(rows()).toHaveLength(0)
    expect(mounted.page.find('.valve-none').text()).toBe('Ingen komponenter samsvarer med søket.')
    expect(mounted.page.find('.valve-count').text()).toBe('8')
  })

  it('zooms in its lightbox over the window, reopens at 100 %, and closes on Escape only while its tab is active', async () => {
    const added = vi.spyOn(window, 'addEventListener')
    const removed = vi.spyOn(window, 'removeEventListener')
    const keyListeners = (spy: typeof added) => spy.mock.calls.filter(([type]) => type === 'keydown').length
    document.body.style.overflow = 'auto'
    mounted = mountPage(HydraulikkblokkView)
    expect(lightbox()).toBeNull()

    await mounted.page.find('.valve-preview').trigger('click')
    expect(lightbox()!.parentElement).toBe(document.body)
    expect(zoomText()).toBe('100 %')
    expect(imageWidth()).toBe('1060px')
    // No scroll lock; the focus moves into the lightbox (the rest of the window is out of reach while it covers it).
    expect(document.body.style.overflow).toBe('auto')
    expect(lightbox()!.contains(document.activeElement)).toBe(true)

    for (let i = 0; i < 5; i++) await click('Zoom inn')
    expect([zoomText(), imageWidth()]).toEqual(['200 %', '2120px'])
    await click('Lukk')
    expect(lightbox()).toBeNull()
    expect([keyListeners(added), keyListeners(removed)]).toEqual([1, 1])

    await mounted.page.find('button[title="Åpne tegningen i full størrelse"]').trigger('click')
    expect(zoomText()).toBe('100 %')
    for (let i = 0; i < 3; i++) await click('Zoom ut')
    expect([zoomText(), imageWidth()]).toEqual(['60 %', '636px'])
    await click('Tilbakestill zoom')
    expect(zoomText()).toBe('100 %')
    await click('Zoom inn')

    // Another tab in front: the lightbox leaves the window, Escape is not for it.
    mounted.active.value = false
    await nextTick()
    expect(lightbox()!.parentElement).not.toBe(document.body)
    await escape()
    expect(lightbox()).not.toBeNull()
    mounted.active.value = true
    await nextTick()
    expect(lightbox()!.parentElement).toBe(document.body)
    expect(zoomText()).toBe('120 %')

    await escape()
    expect(lightbox()).toBeNull()
    expect([keyListeners(added), keyListeners(removed)]).toEqual([2, 2])

    // Unmounting with the lightbox open lets go of the listener as well.
    await mounted.page.find('.valve-preview').trigger('click')
    mounted.page.unmount()
    expect([keyListeners(added), keyListeners(removed)]).toEqual([3, 3])
    expect(lightbox()).toBeNull()
    mounted = mountPage(HydraulikkblokkView)
  })
})
