import { afterEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import ComparisonGroup from '@/features/products/ComparisonGroup.vue'
import ComparisonValue from '@/features/products/ComparisonValue.vue'
import ThrusterStyresystemView from '@/features/products/ThrusterStyresystemView.vue'
import { mountPage, type MountedPage } from './mountPage'

describe('a compared value', () => {
  it.each([
    [true, '✓ Ja', 'is-yes'],
    [false, '× Nei', 'is-no'],
    ['Maks 2', 'Maks 2', null],
    ['', '–', null],
    [undefined, '–', null],
  ])('%j shows %j', (value, text, kind) => {
    const shown = mount(ComparisonValue, { props: { value } })
    expect(shown.text()).toBe(text)
    expect(shown.classes()).toEqual(kind ? ['comparison-value', kind] : ['comparison-value'])
  })
})

describe('a comparison group', () => {
  let group: VueWrapper
  afterEach(() => group.unmount())

  it('marks a line from its stored flag alone, never by comparing the values', () => {
    group = mount(ComparisonGroup, {
      props: {
        title: 'Prøve',
        rows: [
          { label: 'Lik, men merket', light: 'A', vjk: 'A', different: true },
          { label: 'Ulik, uten merke', light: 'A', vjk: 'B' },
          { label: 'Mangler en verdi', light: 'A' },
        ],
      },
    })
    const lines = group.findAll('.comparison-line:not(.comparison-head)')
    expect(lines.map((line) => [line.find('.comparison-badge').exists(), line.classes('is-different')])).toEqual([
      [true, true],
      [false, false],
      [false, false],
    ])
    expect(lines[2]!.findAll('[role="cell"]').map((cell) => cell.text())).toEqual(['Mangler en verdi', 'A', '–'])
  })
})

describe('control-system page', () => {
  let mounted: MountedPage
  afterEach(() => mounted.page.unmount())

  it('shows all twenty rows, exactly eight of them marked as differences', () => {
    mounted = mountPage(ThrusterStyresystemView)
    expect(mounted.titles).toEqual(['Thruster styresystem'])
    const rows = mounted.page.findAll('.comparison-line:not(.comparison-head)')
    expect(rows).toHaveLength(20)
    const label = (row: (typeof rows)[number]) =>
      row
        .find('.comparison-label')
        .text()
        .replace(/\s*Forskjell$/, '')
    expect(rows.filter((row) => row.find('.comparison-badge').exists()).map(label)).toEqual([
      'Panel CS1',
      'Panel CS2',
      'Panel CS3',
      'Dimmer',
      'Valg av aktive thrustere',
      'Thrusterstyring over ethernetIP',
      'Alarmhåndtering',
      'Alarmvisning på HMI',
    ])
    const cells = (name: string) =>
      rows
        .find((row) => label(row) === name)!
        .findAll('[role="cell"]')
        .slice(1)
        .map((cell) => cell.text())
    expect(cells('Thrusterstyring over ethernetIP')).toEqual(['× Nei', '✓ Ja'])
    expect(cells('Run-signal 24VDC')).toEqual(['✓ Ja', '✓ Ja'])
    expect(mounted.page.findAll('.comparison-group-title').map((title) => title.text())).toEqual([
      'Panel og kontroll',
      'Opsjoner for panel',
      'Thrustere',
      'Signaler og I/O',
      'Systemfunksjoner',
    ])
    expect(mounted.page.findAll('.styresystem-replaced strong').map((name) => name.text())).toEqual([
      'LMX-2x',
      'LMX-3x',
      'LMX-3xE',
      'LMX-3xE PMM',
    ])
  })
})
