import { afterEach, describe, expect, it } from 'vitest'
import SteeringGearView from '@/features/products/SteeringGearView.vue'
import { visibleSteeringGearModels } from '@/features/products/steeringGearData'
import { mountPage, tableRows, type MountedPage } from './mountPage'

const ALL = ['JN-500', 'JN-1000', 'JN-1500']

describe('steering gear search', () => {
  it.each([
    ['', ALL],
    ['   ', ALL],
    [' jn-1 ', ['JN-1000', 'JN-1500']],
    ['453', ALL],
    ['935 mm', ['JN-1000', 'JN-1500']],
    // "19,49 kNm" holds 19 but not "19 s".
    ['19 s', ['JN-1000']],
    // Across the model and the next field.
    ['JN-500 100 bar', ['JN-500']],
    ['7,14', ['JN-500']],
    ['7.14', []],
    // The values use the multiplication sign, not a Latin x.
    ['2 x 35', []],
    ['2 × 35°', ALL],
    ['11,00 knm 11 s', []],
  ])('%j shows %j', (query, expected) => {
    expect(visibleSteeringGearModels(query).map((model) => model.device)).toEqual(expected)
  })
})

describe('steering gear page', () => {
  let mounted: MountedPage
  afterEach(() => mounted.page.unmount())

  it('counts the rows shown, and keeps the notes under the empty state', async () => {
    mounted = mountPage(SteeringGearView)
    const counter = () => mounted.page.find('.steering-counter').text()
    expect(mounted.titles).toEqual(['Styremaskin'])
    expect(counter()).toBe('3 av 3 modeller vist')
    expect(tableRows(mounted.page)[0]).toEqual([
      'JN-500',
      '100 bar',
      '80 bar',
      '2 × 35°',
      '7,14 kNm',
      '5,71 kNm',
      '5,71 kNm',
      '11 s',
      '770 mm',
      '500 mm',
      '453 mm',
    ])

    await mounted.page.find('input[type="search"]').setValue(' jn-1 ')
    expect(counter()).toBe('2 av 3 modeller vist')
    expect(tableRows(mounted.page).map((row) => row[0])).toEqual(['JN-1000', 'JN-1500'])

    await mounted.page.find('input[type="search"]').setValue('2 x 35')
    expect(counter()).toBe('0 av 3 modeller vist')
    expect(mounted.page.find('table').exists()).toBe(false)
    expect(mounted.page.find('.product-empty strong').text()).toBe('Ingen modeller funnet')
    expect(mounted.page.findAll('.product-notes p').map((p) => p.text())).toEqual([
      'Hard angle-tiden er oppgitt for bevegelsen 35°–0–35° i ZELMO-brosjyren.',
      'Betegnelsen «MTR» er beholdt fra original teknisk dokumentasjon.',
    ])
  })
})
