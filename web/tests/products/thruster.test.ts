import { afterEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import ThrusterView from '@/features/products/ThrusterView.vue'
import { thrusterColumns, visibleThrusterModels } from '@/features/products/thruster'
import { vjbModels, vjModels, type ThrusterModel } from '@/features/products/thrusterData'
import { mountPage, tableRows, type MountedPage } from './mountPage'

const names = (models: readonly ThrusterModel[]) => models.map((model) => model.device)
const VJ_ALL = names(vjModels)
const VJB_ALL = names(vjbModels)
const ELECTRIC = VJB_ALL.filter((name) => name.endsWith('xE'))

describe('thruster search', () => {
  it.each([
    ['', vjModels, VJ_ALL],
    ['   ', vjbModels, VJB_ALL],
    ['x', vjModels, VJ_ALL],
    ['x', vjbModels, VJB_ALL],
    // No folding: ø is found through "Ø690", o is not.
    ['ø690', vjModels, ['VJ65-120-x']],
    ['o690', vjModels, []],
    // Across two neighbouring fields: "15 HP" then "2 200".
    ['hp 2 200', vjModels, ['VJ25-15-x']],
    ['  VJ25-15-X  ', vjModels, ['VJ25-15-x']],
    ['50 hp', vjbModels, ['VJB45-50-xH', 'VJB80-150-xH', 'VJB80-250-xH']],
    ['kw', vjbModels, ELECTRIC],
    ['1:1', vjbModels, VJB_ALL],
    [
      '1:1.5',
      vjbModels,
      ['VJB65-180-xH', 'VJB65-180-xE', 'VJB80-150-xH', 'VJB80-150-xE', 'VJB80-250-xH', 'VJB80-250-xE'],
    ],
    ['loadway', vjModels, []],
    ['loadway', vjbModels, VJB_ALL],
    // Fields without a column count: the VJ rows' "-" gear ratio sits between the motor speed and the flow.
    ['2 200 - 35 l/min', vjModels, ['VJ25-15-x']],
    // The query is one substring, not words.
    ['vg 32 wr2', vjModels, []],
  ])('%j on %#', (query, models, expected) => {
    expect(names(visibleThrusterModels(models, query))).toEqual(expected)
  })
})

describe('thruster columns', () => {
  it('VJ shows 18 columns without the gear ratio, VJB 16 without E, F and G', () => {
    const vj = thrusterColumns('VJ').map((column) => column.heading)
    const vjb = thrusterColumns('VJB').map((column) => column.heading)
    expect(vj).toHaveLength(18)
    expect(vjb).toHaveLength(16)
    expect(vj).not.toContain('Girutveksling')
    expect(vj.slice(-4)).toEqual(['E', 'F', 'G', 'Smøring'])
    expect(vjb.slice(0, 7)).toEqual([
      'Modell',
      'Effekt',
      'Maks o/min (propell)',
      'Maks o/min (motor)',
      'Girutveksling',
      'Ramp opp',
      'Ramp ned',
    ])
    expect(vjb).not.toContain('E')
  })
})

// The rules every row follows, so a mistyped figure shows up.
describe('thruster data', () => {
  const horsepower = (device: string) => device.split('-')[1]
  it('VJ rows follow the series rules', () => {
    vjModels.forEach((model, i) => {
      expect(model.device).toMatch(/^VJ\d+-\d+-x$/)
      expect(model.power).toBe(`${horsepower(model.device)} HP`)
      expect(model.maxRpmMotor).toBe(model.maxRpmPropeller)
      expect(model.gearRatio).toBe('-')
      expect(model.dimensionG).toBe(i < 3 ? '30°' : '25°')
      expect(model.lubrication).toBe(i < 4 ? 'WR2' : 'VG 32')
      expect([model.rampUp, model.rampDown]).toEqual(['–', '–'])
    })
  })

  it('VJB rows come in pairs that share speeds, gear ratio, thrust, tunnel and A and C', () => {
    const shared = [
      'maxRpmPropeller',
      'maxRpmMotor',
      'gearRatio',
      'thrust',
      'tunnelThickness',
      'dimensionA',
      'dimensionC',
    ] as const
    const kilowatts = ['37 kW', '74 kW', '135 kW', '120 kW', '190 kW']
    for (let pair = 0; pair < 5; pair++) {
      const [hydraulic, electric] = [vjbModels[2 * pair]!, vjbModels[2 * pair + 1]!]
      expect(hydraulic.device.replace(/H$/, 'E')).toBe(electric.device)
      expect(hydraulic.power).toBe(`${horsepower(hydraulic.device)} HP`)
      expect(electric.power).toBe(kilowatts[pair])
      expect([electric.flow, electric.pressure]).toEqual(['–', '–'])
      for (const field of shared) expect(electric[field], `${electric.device} ${field}`).toBe(hydraulic[field])
      expect(hydraulic.gearRatio).toBe(pair < 2 ? '1:1' : '1:1.5')
      expect(hydraulic.lubrication).toBe('Loadway EP 150')
      expect(electric.dimensionE ?? electric.dimensionF ?? electric.dimensionG).toBeUndefined()
    }
  })
})

describe('thruster page', () => {
  let mounted: MountedPage
  afterEach(() => mounted.page.unmount())

  const counter = () => mounted.page.find('.thruster-counter').text()
  const search = async (text: string) => {
    await mounted.page.find('input[type="search"]').setValue(text)
  }
  const choose = async (label: string) => {
    await mounted.page
      .findAll('[aria-label="Velg thrusterserie"] button')
      .find((b) => b.text() === label)!
      .trigger('click')
  }

  it('opens on VJ, switches series keeping the search, and shows the empty state with the notes', async () => {
    mounted = mountPage(ThrusterView)
    expect(mounted.titles).toEqual(['Thrustere'])
    expect(mounted.page.find('#thruster-series-title').text()).toBe('VJ-serien')
    expect(counter()).toBe('9 av 9 modeller vist')
    expect(mounted.page.findAll('thead th')).toHaveLength(18)

    await search('loadway')
    expect(counter()).toBe('0 av 9 modeller vist')
    expect(mounted.page.find('table').exists()).toBe(false)
    expect(mounted.page.findAll('.product-empty > *').map((part) => part.text())).toEqual([
      'Ingen modeller funnet',
      'Ingen tekniske data matcher søket.',
    ])
    expect(mounted.page.findAll('.product-notes p')).toHaveLength(4)

    await choose('VJB-serien')
    expect(mounted.page.find('#thruster-series-title').text()).toBe('VJB-serien')
    expect(counter()).toBe('10 av 10 modeller vist')
    expect(mounted.page.findAll('thead th')).toHaveLength(16)
    expect((mounted.page.find('input[type="search"]').element as HTMLInputElement).value).toBe('loadway')

    await search('kw')
    expect(counter()).toBe('5 av 10 modeller vist')
    await choose('VJB-serien')
    expect(counter()).toBe('5 av 10 modeller vist')
    await choose('VJ-serien')
    expect(counter()).toBe('0 av 9 modeller vist')
  })

  it('shows "–" where a VJ row lacks E, F or G, and the rows as stored', async () => {
    mounted = mountPage(ThrusterView)
    await nextTick()
    const rows = tableRows(mounted.page)
    expect(rows.map((row) => row[0])).toEqual(VJ_ALL)
    expect(rows[0]).toEqual([
      'VJ25-15-x',
      '15 HP',
      '2 200',
      '2 200',
      '–',
      '–',
      '35 l/min',
      '200 bar',
      '> 0,12 t',
      'A8 / S6 mm',
      '235',
      '150',
      'Ø250',
      '110',
      '335',
      '125',
      '30°',
      'WR2',
    ])
    // A row of which only the rules are known: E and F missing, G from the rule.
    expect(rows[1]!.slice(-4)).toEqual(['–', '–', '30°', 'WR2'])
  })
})
