// The wire colour rules of the joystick pages and the tables they draw: words matched whatever their case and
// blanks, the two spellings of pink and grey, unknown words passed through, and card 1's pin order and swatches.
import { describe, expect, it } from 'vitest'
import { colorCodeCards, conversionCards } from '@/features/service/joystickWiring'
import {
  wireChipStyle,
  wireColorCss,
  wireColorLabel,
  wireColorName,
  wireColorsLabel,
  wireSwatches,
} from '@/features/service/wireColors'
import ColorCodesView from '@/features/service/ColorCodesView.vue'
import LeverReplacementView from '@/features/service/LeverReplacementView.vue'
import type { DOMWrapper } from '@vue/test-utils'
import { mountPage } from '../products/mountPage'

/** The texts of a table's body cells below `root`, row by row. */
const tableRows = (root: DOMWrapper<Element>) =>
  root.findAll('tbody tr').map((row) => row.findAll('td').map((cell) => cell.text()))

describe('a colour word', () => {
  it.each([
    ['black', '#111111', 'Svart'],
    ['  BLACK ', '#111111', 'Svart'],
    ['Pink', '#ff69b4', 'Rosa'],
    ['ping', '#ff69b4', 'Rosa'],
    ['grey', '#808080', 'Grå'],
    ['GRAY', '#808080', 'Grå'],
    ['transparent', 'transparent', 'Transparent'],
    ['#00ff00', '#00ff00', '#00ff00'],
    ['Teal', 'Teal', 'Teal'],
    ['constructor', 'constructor', 'constructor'],
    ['', 'transparent', ''],
    ['   ', 'transparent', ''],
    [undefined, 'transparent', ''],
  ])('%j paints %s and is named %j', (word, css, name) => {
    expect(wireColorCss(word)).toBe(css)
    expect(wireColorName(word)).toBe(name)
  })

  it('gives only the white swatch the theme border', () => {
    expect(wireChipStyle(' White ').border).toBe('1px solid hsl(var(--border))')
    expect(wireChipStyle('black').border).toBe('1px solid rgb(255 255 255 / 0.16)')
    expect(wireChipStyle('', 19)).toMatchObject({ width: '19px', background: 'transparent' })
  })

  it.each([
    ['blue', 'white', 'Blå / Hvit', ['blue', 'white']],
    ['green', '', 'Grønn', ['green']],
    ['', 'red', 'Rød', ['red']],
    ['', '', '–', []],
    ['Red', ' red', 'Rød / Rød', ['Red']],
  ])('%j with %j is labelled %j with swatches %j', (first, second, label, swatches) => {
    expect(wireColorsLabel(first, second)).toBe(label)
    expect(wireSwatches(first, second)).toEqual(swatches)
  })

  it('labels a missing colour with a dash', () => {
    expect([wireColorLabel('orange'), wireColorLabel(' '), wireColorLabel('Lime')]).toEqual(['Oransje', '–', 'Lime'])
  })
})

describe('the colour codes page', () => {
  it('lists card 1 by pin in its own order, with two swatches only on two-coloured wires', () => {
    expect(colorCodeCards[0].sections[0].rows.map((row) => row.pin)).toEqual([1, 3, 5, 7, 9, 11, 2, 4, 6, 8, 10, 12])
    const { page } = mountPage(ColorCodesView)
    const card = page.findAll('article')[0]
    const rows = card.findAll('tbody tr')
    const swatchTitles = (i: number) => rows[i].findAll('.wire-swatch').map((s) => s.attributes('title'))
    expect(swatchTitles(1)).toEqual(['Blå', 'Hvit'])
    expect(swatchTitles(0)).toEqual(['Svart'])
    expect(swatchTitles(11)).toEqual([])
    expect(rows[11].text()).toContain('–')
    expect(rows[11].text()).toContain('NC')
    expect(
      tableRows(card)
        .slice(1, 4)
        .map((row) => row[1]),
    ).toEqual(['Blå / Hvit', 'Gul / Svart', 'Grønn / Svart'])
    // The other cards: one swatch a row and no tooltip.
    const others = page.findAll('article').slice(1)
    expect(others.every((c) => c.findAll('tbody tr').every((r) => r.findAll('.wire-swatch').length === 1))).toBe(true)
    expect(others.flatMap((c) => c.findAll('.wire-swatch[title]'))).toHaveLength(0)
    expect(document.title).toBe('Fargekoder Joystick – ZELMO Intern')
    page.unmount()
  })
})

describe('the replacement guide', () => {
  it('maps the old wires to the new ones with tooltips only in the HOV sensor table', () => {
    const { page } = mountPage(LeverReplacementView)
    const [hov, dmq] = page.findAll('article')
    const [sensor, led] = hov.findAll('table')
    expect(tableRows(sensor).map((row) => [row[0], row[2]])).toEqual([
      ['Rød', 'Rød'],
      ['Gul', 'Gul'],
      ['Svart', 'Svart'],
      ['Rød', 'Blå'],
      ['Gul', 'Hvit'],
      ['Svart', 'Grønn'],
    ])
    expect(sensor.findAll('.wire-swatch').every((s) => s.attributes('title'))).toBe(true)
    expect([...led.findAll('.wire-swatch'), ...dmq.findAll('.wire-swatch')].some((s) => s.attributes('title'))).toBe(
      false,
    )
    const dmqRows = tableRows(dmq)
    expect(dmqRows.map((row) => row[2])).toEqual([
      'Rød',
      'Svart',
      'Blå / Hvit',
      'Gul / Svart',
      'Grønn / Svart',
      'Hvit',
      'Grønn',
    ])
    expect(dmq.findAll('tbody tr')[2].findAll('td')[2].findAll('.wire-swatch')).toHaveLength(2)
    expect(dmqRows[2][3]).toBe('X-akse')
    expect(dmq.find('.lr-missing').text()).toBe('DMQ-bilde mangler')
    expect(dmq.findAll('figcaption').map((c) => c.text())).toEqual(['DMQ Joystick', 'T4718'])
    expect(conversionCards[0].sections[0].rows[0].function).toBe(conversionCards[0].sections[0].rows[3].function)
    expect(document.title).toBe('Bytte joystick – ZELMO Intern')
    page.unmount()
  })
})
