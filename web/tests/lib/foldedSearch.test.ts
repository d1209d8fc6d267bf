import { describe, expect, it } from 'vitest'
import {
  compareTableCells,
  foldedSearchPattern,
  foldedSearchPatterns,
  matchesSearchTokens,
  searchTokens,
} from '@/lib/foldedSearch'

describe('foldedSearchPattern', () => {
  it.each([
    // token, text, found
    ['ø', 'Bodø', true],
    ['ø', 'Bodo', true],
    ['ø', 'Boedo', true],
    ['o', 'Sjøfart', true],
    ['o', 'sjoe', true],
    ['oe', 'oe', true],
    ['oe', 'Øen', true],
    ['oe', 'Bodø', false],
    ['å', 'Ålesund', true],
    ['å', 'Aalesund', true],
    ['å', 'Alesund', true],
    ['a', 'Åsgard', true],
    ['aa', 'Å', false],
    ['æ', 'Værøy', true],
    ['æ', 'vaerøy', true],
    ['æ', 'Varoy', true],
    ['æ', 'Veroy', true],
    ['æ', 'Vuroy', false],
    ['ø', 'BODØ', true],
    ['12', 'NB-1203', true],
    ['s.o', 's.o.', true],
    ['s.o', 'sxo', false],
    ['s.ø', 'S.OE', true],
    ['(a', 'x(å', true],
    ['[2]', 'arr[2]', true],
    ['[2]', 'arr2', false],
    ['a+b', 'a+b', true],
    ['a+b', 'aab', false],
    ['\\', 'c:\\temp', true],
    ['^x$', 'a^x$b', true],
    ['{1}', 'x{1}', true],
    ['a|b', 'b', false],
    ['*?', 'x*?', true],
  ])('%s in %s: %s', (token, text, found) => {
    expect(foldedSearchPattern(token).test(text)).toBe(found)
  })

  it('folds a token that was not lower-cased by the caller', () => {
    expect(foldedSearchPattern('Ø').test('Oslo')).toBe(true)
    expect(foldedSearchPattern('Å').test('aa')).toBe(true)
  })
})

describe('searchTokens', () => {
  it.each([
    ['', []],
    ['   \t ', []],
    ['  Alfa   12 ', ['alfa', '12']],
    ['ÆRØ\tÅs', ['ærø', 'ås']],
  ])('%j', (text, tokens) => {
    expect(searchTokens(text)).toEqual(tokens)
  })
})

describe('matchesSearchTokens', () => {
  const ship = ['Alfa Viking', 'Ulstein', null, 257123450, undefined, { name: 'x' }]
  it.each([
    ['', true],
    ['   ', true],
    ['alfa 12', true],
    ['viking ulstein', true],
    ['ulstein 257123450', true],
    ['alfa 99', false],
    ['ålfa', true],
    ['null', false],
    ['undefined', false],
    ['object', false],
  ])('%j', (text, kept) => {
    expect(matchesSearchTokens(ship, foldedSearchPatterns(text))).toBe(kept)
  })

  it('finds nothing in a row without searchable cells, unless nothing was searched', () => {
    expect(matchesSearchTokens([null, undefined], foldedSearchPatterns('a'))).toBe(false)
    expect(matchesSearchTokens([], [])).toBe(true)
  })
})

describe('compareTableCells', () => {
  // A few I/O units, in table order.
  const rows = [
    { model: 'DA2603', points: 2, range: '-10 to 10 V', resolution: '1/8000', method: '-' },
    { model: 'DA2203', points: 2, range: '4 to 20 mA', resolution: '1/8000', method: '-' },
    { model: 'AD2603', points: 2, range: '-10 to 10 V', resolution: '1/8000', method: 'Single-ended' },
    { model: 'AD2608', points: 2, range: '-10 to 10 V', resolution: '1/30000', method: 'Differential' },
    { model: 'AD4203', points: 8, range: '4 to 20 mA', resolution: '1/8000', method: 'Single-ended' },
    { model: 'ID3443', points: 4, range: '24 VDC - PNP', resolution: null, method: null },
    { model: 'ID5342', points: 16, range: '24 VDC - NPN', resolution: null, method: null },
    { model: 'od5256', points: 16, range: '24 VDC - NPN', resolution: '', method: undefined },
  ]
  type Row = (typeof rows)[number]
  const sorted = (key: keyof Row, ascending: boolean) =>
    [...rows].sort((a, b) => compareTableCells(a[key], b[key], ascending)).map((row) => row.model)

  it.each([
    ['model', true, ['AD2603', 'AD2608', 'AD4203', 'DA2203', 'DA2603', 'ID3443', 'ID5342', 'od5256']],
    ['model', false, ['od5256', 'ID5342', 'ID3443', 'DA2603', 'DA2203', 'AD4203', 'AD2608', 'AD2603']],
    ['points', true, ['DA2603', 'DA2203', 'AD2603', 'AD2608', 'ID3443', 'AD4203', 'ID5342', 'od5256']],
    ['points', false, ['ID5342', 'od5256', 'AD4203', 'ID3443', 'DA2603', 'DA2203', 'AD2603', 'AD2608']],
    ['range', true, ['DA2603', 'AD2603', 'AD2608', 'DA2203', 'AD4203', 'ID5342', 'od5256', 'ID3443']],
    ['resolution', true, ['DA2603', 'DA2203', 'AD2603', 'AD4203', 'AD2608', 'ID3443', 'ID5342', 'od5256']],
    ['resolution', false, ['AD2608', 'DA2603', 'DA2203', 'AD2603', 'AD4203', 'ID3443', 'ID5342', 'od5256']],
    ['method', true, ['DA2603', 'DA2203', 'AD2608', 'AD2603', 'AD4203', 'ID3443', 'ID5342', 'od5256']],
    ['method', false, ['AD2603', 'AD4203', 'AD2608', 'DA2603', 'DA2203', 'ID3443', 'ID5342', 'od5256']],
  ] as const)('by %s, ascending %s', (key, ascending, order) => {
    expect(sorted(key, ascending)).toEqual(order)
  })

  it('ignores case and accents of the same base letter, and orders Norwegian letters last', () => {
    expect(compareTableCells('abc', 'ABC', true)).toBe(0)
    expect(['Åse', 'Øyvind', 'Ærlig', 'Zorro'].sort((a, b) => compareTableCells(a, b, true))).toEqual([
      'Zorro',
      'Ærlig',
      'Øyvind',
      'Åse',
    ])
  })
})
