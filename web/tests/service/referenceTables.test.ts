import { describe, expect, it, vi } from 'vitest'
import { h, nextTick } from 'vue'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { ioModules, ioSearchColumns, moduleDirection, type IoModule } from '@/features/service/ioModules'
import {
  dataTypeCategory,
  dataTypeSearchColumns,
  plcDataTypes,
  type PlcDataType,
} from '@/features/service/plcDataTypes'
import { clickSortHeader, shownRows, type TableView } from '@/features/service/tableRows'
import IoOverviewView from '@/features/service/IoOverviewView.vue'
import DataTypesView from '@/features/service/DataTypesView.vue'
import { WORKSPACE_TAB_KEY } from '@/shell/workspace/context'
import { SEARCH_SETTLE_MS } from '@/lib/settledText'
import { scaled } from '../support/testTime'

type IoKey = Exclude<keyof IoModule, 'id'>
const ioRows = (sortKey: IoKey, ascending: boolean, search = '') =>
  shownRows(ioModules, ioSearchColumns, { search, sortKey, ascending })
const typeRows = (sortKey: keyof PlcDataType, ascending: boolean, search = '') =>
  shownRows(plcDataTypes, dataTypeSearchColumns, { search, sortKey, ascending })

/** A column's values in shown order, runs of equal values written as [value, count]. */
function runs<T extends object>(rows: readonly T[], key: keyof T): [unknown, number][] {
  const out: [unknown, number][] = []
  for (const row of rows) {
    const last = out[out.length - 1]
    if (last && last[0] === row[key]) last[1]++
    else out.push([row[key], 1])
  }
  return out
}

/** True when rows with equal values in `key` stand in table (id) order. */
function tiesInTableOrder(rows: readonly IoModule[], key: IoKey): boolean {
  return rows.every((row, i) => i === 0 || rows[i - 1]![key] !== row[key] || rows[i - 1]!.id < row.id)
}

describe('the I/O module table', () => {
  it('starts by model: AD…, DA…, ID…, OD5256', () => {
    expect(ioRows('model', true).map((r) => r.model)).toEqual([
      ...['AD2203', 'AD2204', 'AD2208', 'AD2603', 'AD2604', 'AD2608', 'AD3203', 'AD3204', 'AD3208'],
      ...['AD3603', 'AD3604', 'AD3608', 'AD4203', 'AD4204', 'AD4208', 'AD4603', 'AD4604', 'AD4608'],
      ...['DA2203', 'DA2205', 'DA2603', 'DA2605', 'DA3203', 'DA3205', 'DA3603', 'DA3605'],
      ...['ID3343', 'ID3443', 'ID4342', 'ID4442', 'ID5342', 'ID5442', 'ID6342', 'ID6442', 'OD5256'],
    ])
    expect(ioRows('model', false).map((r) => r.model)).toEqual(
      ioRows('model', true)
        .map((r) => r.model)
        .reverse(),
    )
  })

  it('by type and by points keeps each group in table order', () => {
    expect(ioRows('type', true).map((r) => r.model)).toEqual([
      ...['AD2603', 'AD2604', 'AD2608', 'AD3603', 'AD3604', 'AD3608', 'AD4603', 'AD4604', 'AD4608'],
      ...['AD2203', 'AD2204', 'AD2208', 'AD3203', 'AD3204', 'AD3208', 'AD4203', 'AD4204', 'AD4208'],
      ...['DA2603', 'DA2605', 'DA3603', 'DA3605', 'DA2203', 'DA2205', 'DA3203', 'DA3205'],
      ...['ID3343', 'ID3443', 'ID4342', 'ID4442', 'ID5342', 'ID5442', 'ID6342', 'ID6442', 'OD5256'],
    ])
    expect(
      ioRows('number_of_points', true)
        .slice(0, 6)
        .map((r) => r.model),
    ).toEqual(['DA2603', 'DA2605', 'DA2203', 'DA2205', 'AD2603', 'AD2604'])
  })

  // Value runs in shown order; descending reverses the values, not the ties, and empties stay last.
  it.each([
    [
      'type',
      [
        ['Analog Input', 18],
        ['Analog Output', 8],
        ['Digital Input', 8],
        ['Digital Output', 1],
      ],
    ],
    [
      'number_of_points',
      [
        [2, 10],
        [4, 12],
        [8, 8],
        [16, 5],
      ],
    ],
    [
      'input_output_range',
      [
        ['-10 to 10 V', 13],
        ['4 to 20 mA', 13],
        ['24 VDC - NPN', 5],
        ['24 VDC - PNP', 4],
      ],
    ],
    [
      'resolution',
      [
        ['1/8000', 16],
        ['1/30000', 10],
        [null, 9],
      ],
    ],
    [
      'conversion',
      [
        ['-4000 to 4000', 8],
        ['-15000 to 15000', 5],
        ['0 to 8000', 8],
        ['0 to 30000', 5],
        [null, 9],
      ],
    ],
    [
      'method',
      [
        ['-', 8],
        ['Differential', 12],
        ['Single-ended', 6],
        [null, 9],
      ],
    ],
  ] as [IoKey, [unknown, number][]][])('by %s, both ways', (key, ascending) => {
    const up = ioRows(key, true)
    const down = ioRows(key, false)
    expect(runs(up, key)).toEqual(ascending)
    const filled = ascending.filter(([value]) => value !== null)
    expect(runs(down, key)).toEqual([...filled].reverse().concat(ascending.filter(([value]) => value === null)))
    expect(tiesInTableOrder(up, key)).toBe(true)
    expect(tiesInTableOrder(down, key)).toBe(true)
  })

  it.each([
    ['digital pnp', ['ID3443', 'ID4442', 'ID5442', 'ID6442']],
    ['16', ['ID5342', 'ID5442', 'ID6342', 'ID6442', 'OD5256']],
    ['DIGITAL   output', ['OD5256']],
    ['1/8000 differential v', ['AD2604', 'AD3604', 'AD4604']],
    ['+', []],
  ])('the search %j keeps %j', (search, models) => {
    expect(ioRows('model', true, search).map((r) => r.model)).toEqual(models)
  })

  it.each([
    ['o', 27],
    ['ø', 27],
    ['æ', 35],
    ['   ', 35],
    ['', 35],
  ])('the search %j keeps %i rows', (search, count) => {
    const kept = ioRows('model', true, search)
    expect(kept).toHaveLength(count)
    if (count === 27) expect(kept.every((r) => r.type.startsWith('Analog') || r.model === 'OD5256')).toBe(true)
  })

  it('gives every unit a direction from its type', () => {
    const counts = { input: 0, output: 0, none: 0 }
    for (const row of ioModules) counts[moduleDirection(row.type)]++
    expect(counts).toEqual({ input: 26, output: 9, none: 0 })
    expect([moduleDirection('DIGITAL OUTPUT'), moduleDirection('Relé'), moduleDirection(null)]).toEqual([
      'output',
      'none',
      'none',
    ])
  })

  it('a header click flips its own column and starts another ascending', () => {
    const view: TableView<IoKey> = { search: '', sortKey: 'model', ascending: true }
    clickSortHeader(view, 'model')
    expect(view).toMatchObject({ sortKey: 'model', ascending: false })
    clickSortHeader(view, 'type')
    expect(view).toMatchObject({ sortKey: 'type', ascending: true })
  })
})

describe('the PLC data type table', () => {
  it.each([
    [
      'dataType',
      true,
      [
        'BOOL',
        'BYTE',
        'DINT',
        'DWORD',
        'INT',
        'LINT',
        'LREAL',
        'LWORD',
        'REAL',
        'SINT',
        'UDINT',
        'UINT',
        'ULINT',
      ].concat(['USINT', 'WORD']),
    ],
    [
      'numberOfBytes',
      true,
      [
        'BYTE',
        'SINT',
        'USINT',
        'BOOL',
        'WORD',
        'INT',
        'UINT',
        'DWORD',
        'DINT',
        'UDINT',
        'REAL',
        'LWORD',
        'LINT',
      ].concat(['ULINT', 'LREAL']),
    ],
    [
      'numberOfBytes',
      false,
      [
        'LWORD',
        'LINT',
        'ULINT',
        'LREAL',
        'DWORD',
        'DINT',
        'UDINT',
        'REAL',
        'BOOL',
        'WORD',
        'INT',
        'UINT',
        'BYTE',
      ].concat(['SINT', 'USINT']),
    ],
    [
      'range',
      true,
      [
        'LREAL',
        'REAL',
        'SINT',
        'INT',
        'DINT',
        'LINT',
        'BOOL',
        'USINT',
        'UINT',
        'UDINT',
        'ULINT',
        'BYTE',
        'WORD',
      ].concat(['DWORD', 'LWORD']),
    ],
  ] as [keyof PlcDataType, boolean, string[]][])('by %s, ascending %s', (key, ascending, order) => {
    expect(typeRows(key, ascending).map((r) => r.dataType)).toEqual(order)
  })

  it.each([
    ['signert', []],
    ['byte', ['BYTE']],
    ['+127', ['SINT']],
    ['16#', ['BYTE', 'DWORD', 'LWORD', 'WORD']],
    ['ø', ['BOOL', 'DWORD', 'LWORD', 'WORD']],
    [
      'til',
      plcDataTypes
        .map((t) => t.dataType)
        .filter((name) => name !== 'BOOL')
        .sort(),
    ],
  ])('the search %j keeps %j', (search, names) => {
    expect(typeRows('dataType', true, search).map((r) => r.dataType)).toEqual(names)
  })

  it.each([
    ['BOOL', 'Boolean', 'BOOL', '#29c269'],
    ['LWORD', 'Bitstreng', 'Bitstreng', '#23b6e7'],
    ['DINT', 'Signert heltall', 'Signert', '#f2952c'],
    ['USINT', 'Usignert heltall', 'Usignert', '#a669e2'],
    ['LREAL', 'Desimal/flyttall', 'Flyttall', 'hsl(var(--warning))'],
    ['bool', 'Datatype', null, null],
    ['STRING', 'Datatype', null, null],
  ])('%s is in the category %s', (name, label, legend, colour) => {
    expect(dataTypeCategory(name)).toEqual({ label, legend, colour })
  })
})

// Mounting the 35-row table and clicking through it takes a while on a busy machine.
describe('the reference pages', { timeout: scaled(20_000) }, () => {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:any(.*)*', component: { render: () => h('div') } }],
  })

  function render(page: typeof IoOverviewView) {
    const tab = { setTitle: vi.fn(), setDirty: vi.fn() }
    const view = mount(page, { global: { plugins: [router], provide: { [WORKSPACE_TAB_KEY as symbol]: tab } } })
    return { view, tab }
  }

  // The table follows its search field once the typing pauses.
  const settled = () => new Promise((done) => setTimeout(done, SEARCH_SETTLE_MS)).then(() => nextTick())
  const counter = (view: VueWrapper) => view.get('.rt-counter').text().replace(/\s+/g, ' ')
  const header = (view: VueWrapper, label: string) => view.findAll('th').find((th) => th.text().startsWith(label))!
  const firstCells = (view: VueWrapper) => view.findAll('tbody tr.rt-row').map((tr) => tr.get('td').text())
  const rowOf = (view: VueWrapper, model: string) =>
    view.findAll('tbody tr.rt-row').find((tr) => tr.get('td').text() === model)!

  it('the I/O page sorts by header clicks, searches, clears, and names its tab and document', async () => {
    document.title = 'Service elektro – ZELMO Intern'
    const { view, tab } = render(IoOverviewView)
    expect(tab.setTitle).toHaveBeenCalledWith('IO-kort til Omron NX')
    expect(document.title).toBe('IO-kort til Omron NX – ZELMO Intern')
    expect(view.findAll('nav li').map((li) => li.text().replace(/\s*\/$/, ''))).toEqual([
      'Hjem',
      'Service og elektro',
      'PLC',
      'IO-kort til Omron NX',
    ])
    expect(view.get('.page-header-back').attributes('href')).toBe('/service/plc/')
    expect(counter(view)).toBe('Viser 35 av 35 moduler')
    expect(header(view, 'Modell').text()).toBe('Modell ▲')
    expect(header(view, 'Modell').attributes('aria-sort')).toBe('ascending')

    await header(view, 'Modell').get('button').trigger('click')
    expect(header(view, 'Modell').text()).toBe('Modell ▼')
    expect(firstCells(view)[0]).toBe('OD5256')
    await header(view, 'Type').get('button').trigger('click')
    expect(header(view, 'Type').text()).toBe('Type ▲')
    expect(header(view, 'Modell').text()).toBe('Modell')
    expect(firstCells(view).slice(0, 2)).toEqual(['AD2603', 'AD2604'])
    expect(header(view, 'Datablad').find('button').exists()).toBe(false)

    const search = view.get('input.rt-search-input')
    expect(view.find('.rt-clear').exists()).toBe(false)
    await search.setValue('   ')
    await settled()
    expect(counter(view)).toBe('Viser 35 av 35 moduler')
    expect(view.get('.rt-clear').attributes('title')).toBe('Tøm søk')
    await search.setValue('+')
    await settled()
    expect(counter(view)).toBe('Viser 0 av 35 moduler')
    expect(view.get('tr.rt-empty').text()).toContain('Ingen moduler funnet')
    expect(view.get('tr.rt-empty td').attributes('colspan')).toBe('8')
    await view.get('.rt-clear').trigger('click')
    expect((search.element as HTMLInputElement).value).toBe('')
    expect(view.find('.rt-clear').exists()).toBe(false)
    expect(counter(view)).toBe('Viser 35 av 35 moduler')
  })

  it('the I/O page links analogue units to their datasheet page and dashes what digital units lack', () => {
    const { view } = render(IoOverviewView)
    for (const [model, page] of [
      ['DA2205', 32],
      ['AD2603', 8],
    ] as const) {
      const link = rowOf(view, model).get('a.io-datasheet')
      expect(link.attributes('href')).toMatch(
        new RegExp(
          `^https://[^/]+/downloads/latest/datasheet/en/nx-series_analog_i_o_unit_-_nx-ad_da_datasheet_en\\.pdf#page=${page}$`,
        ),
      )
      expect(link.attributes('target')).toBe('_blank')
      expect(link.attributes('rel')).toBe('noopener noreferrer')
      expect(link.text()).toContain('Datablad')
    }
    const cells = (model: string) =>
      rowOf(view, model)
        .findAll('td')
        .map((td) => td.text())
    expect(cells('ID3343').slice(4)).toEqual(['–', '–', '–', '–'])
    expect(cells('DA2603')[6]).toBe('-')
  })

  it('the data type page shows sizes with their unit, categories and the legend', async () => {
    const { view, tab } = render(DataTypesView)
    expect(tab.setTitle).toHaveBeenCalledWith('Datatyper Omron')
    expect(document.title).toBe('Datatyper Omron – ZELMO Intern')
    expect(counter(view)).toBe('Viser 15 av 15 datatyper')
    const sizes = Object.fromEntries(
      view.findAll('tbody tr.rt-row').map((tr) => [tr.get('.dt-code').text(), tr.get('.dt-bytes').text()]),
    )
    expect(sizes).toMatchObject({ BYTE: '1 byte', SINT: '1 byte', USINT: '1 byte', BOOL: '2 bytes', LREAL: '8 bytes' })
    expect(rowOf(view, 'BOOLBoolean').exists()).toBe(true)
    expect(view.findAll('.dt-legend').map((entry) => entry.text())).toEqual([
      'BOOL',
      'Bitstreng',
      'Signert',
      'Usignert',
      'Flyttall',
    ])
    await view.get('input.rt-search-input').setValue('signert')
    await settled()
    expect(counter(view)).toBe('Viser 0 av 15 datatyper')
    expect(view.get('tr.rt-empty').text()).toContain('Ingen datatyper funnet')
  })
})
