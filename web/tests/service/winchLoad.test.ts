import { describe, expect, it } from 'vitest'
import { linearRegression, linearRegressionLine, rSquared } from 'simple-statistics'
import {
  calculate,
  createWinchCalcState,
  formatDecimal,
  leastSquares,
  MULTI_POINT_LOADS,
  parseRawValue,
  resetValues,
  resultTableText,
  type WinchCalcState,
} from '@/features/service/winchLoad'

// nb-NO writes a no-break space between groups of digits and the true minus sign.
const NBSP = '\u00a0'
const MINUS = '\u2212'

function twoPoint(raw4: string, raw10: string): WinchCalcState {
  return { ...createWinchCalcState(), raw4, raw10 }
}

function multiPoint(texts: readonly string[]): WinchCalcState {
  const state = createWinchCalcState()
  state.method = 'multi-point'
  texts.forEach((text, index) => (state.points[index]!.raw = text))
  return state
}

/** What the page shows for a state: slope, R², equation and the results at 20, 40 and 100 t. */
function shown(state: WinchCalcState) {
  const calc = calculate(state)
  const at = (tonnes: number) => formatDecimal(calc.results.find((row) => row.tonnes === tonnes)!.raw)
  return {
    slope: formatDecimal(calc.slope!, 4),
    rSquared: formatDecimal(calc.regression?.rSquared ?? Number.NaN, 5),
    equation: calc.equation,
    at20: at(20),
    at40: at(40),
    at100: at(100),
  }
}

describe('parseRawValue', () => {
  it.each([
    ['4043', 4043],
    [' 4043 ', 4043],
    ['4 043', 4043],
    [`4${NBSP}043`, 4043],
    ['4\t043', 4043],
    ['4043,5', 4043.5],
    ['4043,0', 4043],
    ['1e3', 1000],
    ['-5', -5],
    ['+7.25', 7.25],
    ['4.043,5', Number.NaN],
    ['1,2,3', Number.NaN],
    ['12 kg', Number.NaN],
    ['', Number.NaN],
    ['   ', Number.NaN],
    ['0x10', Number.NaN],
    ['Infinity', Number.NaN],
    ['1e999', Number.POSITIVE_INFINITY],
    ['.', Number.NaN],
    ['-', Number.NaN],
  ])('%j reads as %s', (text, value) => {
    expect(parseRawValue(text)).toBe(value)
  })

  it('a text that overflows does not count as a filled reading', () => {
    expect(calculate(twoPoint('1e999', '9066')).ready).toBe(false)
  })
})

describe('the calculation as shown', () => {
  const line = (f: (load: number) => number) => MULTI_POINT_LOADS.map((load) => String(f(load)))

  it.each([
    [
      'two points, the placeholders',
      twoPoint('4043', '9066'),
      {
        slope: '837,1667',
        rSquared: '–',
        equation: '837,1667 × T + 694,33',
        at20: `17${NBSP}437,67`,
        at40: `34${NBSP}181`,
        at100: `84${NBSP}411`,
      },
    ],
    [
      'two points, negative offset',
      twoPoint('100', '1000'),
      {
        slope: '150',
        rSquared: '–',
        equation: `150 × T ${MINUS} 500`,
        at20: `2${NBSP}500`,
        at40: `5${NBSP}500`,
        at100: `14${NBSP}500`,
      },
    ],
    [
      'two points, falling line',
      twoPoint('1000', '100'),
      {
        slope: `${MINUS}150`,
        rSquared: '–',
        equation: `${MINUS}150 × T + 1${NBSP}600`,
        at20: `${MINUS}1${NBSP}400`,
        at40: `${MINUS}4${NBSP}400`,
        at100: `${MINUS}13${NBSP}400`,
      },
    ],
    [
      '17 points on 1000 + 800 × load',
      multiPoint(line((load) => 1000 + 800 * load)),
      {
        slope: '800',
        rSquared: '1',
        equation: `800 × T + 1${NBSP}000`,
        at20: `17${NBSP}000`,
        at40: `33${NBSP}000`,
        at100: `81${NBSP}000`,
      },
    ],
    // All readings equal: the sums do not cancel to exactly zero, yet the line is flat and R² does not exist.
    [
      '17 equal readings of 4043.7',
      multiPoint(line(() => 4043.7)),
      {
        slope: '0',
        rSquared: '–',
        equation: `0 × T + 4${NBSP}043,7`,
        at20: `4${NBSP}043,7`,
        at40: `4${NBSP}043,7`,
        at100: `4${NBSP}043,7`,
      },
    ],
    [
      '17 equal readings of 12345.67',
      multiPoint(line(() => 12345.67)),
      {
        slope: '0',
        rSquared: '–',
        equation: `0 × T + 12${NBSP}345,67`,
        at20: `12${NBSP}345,67`,
        at40: `12${NBSP}345,67`,
        at100: `12${NBSP}345,67`,
      },
    ],
  ])('%s', (_name, state, expected) => {
    expect(shown(state)).toEqual(expected)
  })

  it('equal readings give slope exactly 0 and the reading as offset', () => {
    const regression = leastSquares(MULTI_POINT_LOADS.map((load) => ({ load, value: 12345.67 })))
    expect(regression).toEqual({ b0: 12345.67, b1: 0, pointCount: 17, rSquared: null })
  })

  it('never writes a minus on a value that rounds to zero', () => {
    expect([formatDecimal(-1e-12, 4), formatDecimal(-0.004), formatDecimal(-0)]).toEqual(['0', '0', '0'])
    // An offset of -0.001 shows as "+ 0", a slope of -0.00001 as "0".
    expect(calculate(twoPoint('-0.001', '-0.001')).equation).toBe('0 × T + 0')
    expect(calculate(twoPoint('0.00003', '-0.00003')).equation).toBe('0 × T + 0')
  })

  it('waits while one of 17 readings is missing or unreadable', () => {
    const texts = line((load) => 1000 + 800 * load)
    for (const gap of ['', 'abc', '4.043,5']) {
      const calc = calculate(multiPoint(texts.map((text, index) => (index === 9 ? gap : text))))
      expect(calc).toMatchObject({ ready: false, filledCount: 16, regression: null, results: [], equation: '–' })
    }
  })

  it('the two-point line passes exactly through both readings', () => {
    const calc = calculate(twoPoint('4043', '9066'))
    expect(calc.offset! + 4 * calc.slope!).toBeCloseTo(4043, 9)
    expect(calc.offset! + 10 * calc.slope!).toBeCloseTo(9066, 9)
  })
})

describe('least squares against an independent implementation', () => {
  // A small deterministic generator, so a failure can be reproduced.
  function generator(seed: number) {
    let state = seed >>> 0
    return () => {
      state = (state * 1664525 + 1013904223) >>> 0
      return state / 2 ** 32
    }
  }

  const relative = (actual: number, expected: number) =>
    Math.abs(actual - expected) / Math.max(Math.abs(expected), 1e-300)

  it.each([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])('random set %i', (seed) => {
    const random = generator(seed)
    // Load cells: an offset of a few thousand, a slope of a few hundred, noise; every third set is pure noise.
    const offset = 500 + random() * 8000
    const slope = seed % 3 === 0 ? 0 : 50 + random() * 1500
    const noise = 1 + random() * 400
    const data = MULTI_POINT_LOADS.map((load) => [load, offset + slope * load + (random() - 0.5) * noise])
    const regression = leastSquares(data.map(([load, value]) => ({ load: load!, value: value! })))!
    const oracle = linearRegression(data)
    expect(relative(regression.b1, oracle.m)).toBeLessThan(1e-9)
    expect(relative(regression.b0, oracle.b)).toBeLessThan(1e-9)
    expect(relative(regression.rSquared!, rSquared(data, linearRegressionLine(oracle)))).toBeLessThan(1e-9)
  })
})

describe('the table for the clipboard', () => {
  const TAB = '\t'
  const rows = (text: string | null) => text!.split('\n').map((row) => row.split(TAB))

  it('two points: header, the two readings as plain numbers, the nine results with two decimals', () => {
    expect(resultTableText(twoPoint(' 4 043 ', '9066,0'))).toBe(
      [
        'Belastning (T)\tRåverdi\tType',
        '4\t4043\tMålt',
        '10\t9066\tMålt',
        '20\t17437,67\tBeregnet',
        '30\t25809,33\tBeregnet',
        '40\t34181,00\tBeregnet',
        '50\t42552,67\tBeregnet',
        '60\t50924,33\tBeregnet',
        '70\t59296,00\tBeregnet',
        '80\t67667,67\tBeregnet',
        '90\t76039,33\tBeregnet',
        '100\t84411,00\tBeregnet',
      ].join('\n'),
    )
  })

  it('two points: decimal readings with a point, negative results with a hyphen-minus', () => {
    expect(rows(resultTableText(twoPoint('4043,5', '-9066.25')))).toEqual([
      ['Belastning (T)', 'Råverdi', 'Type'],
      ['4', '4043.5', 'Målt'],
      ['10', '-9066.25', 'Målt'],
      ['20', '-30915,83', 'Beregnet'],
      ['30', '-52765,42', 'Beregnet'],
      ['40', '-74615,00', 'Beregnet'],
      ['50', '-96464,58', 'Beregnet'],
      ['60', '-118314,17', 'Beregnet'],
      ['70', '-140163,75', 'Beregnet'],
      ['80', '-162013,33', 'Beregnet'],
      ['90', '-183862,92', 'Beregnet'],
      ['100', '-205712,50', 'Beregnet'],
    ])
  })

  it('17 points: the typed texts verbatim, loads in Norwegian form, no line feed at the end', () => {
    const texts = MULTI_POINT_LOADS.map((load) => String(1000 + 800 * load))
    texts[0] = ' 1000 '
    texts[1] = '1 400'
    texts[2] = `1${NBSP}800,0`
    texts[16] = '9000e0'
    const text = resultTableText(multiPoint(texts))!
    expect(text.endsWith('\n')).toBe(false)
    expect(rows(text)).toEqual([
      ['Belastning (T)', 'Råverdi', 'Type'],
      ...MULTI_POINT_LOADS.map((load, index) => [formatDecimal(load, 1), texts[index], 'Målt']),
      ...[20, 30, 40, 50, 60, 70, 80, 90, 100].map((t) => [String(t), `${1000 + 800 * t},00`, 'Beregnet']),
    ])
    expect(
      rows(text)
        .slice(1, 5)
        .map((row) => row[0]),
    ).toEqual(['0', '0,5', '1', '1,5'])
  })

  it('a result that rounds to zero is copied without a sign', () => {
    // Line through (4, -0.002) and (10, -0.002): every result is -0.002.
    expect(rows(resultTableText(twoPoint('-0,002', '-0,002')))[3]).toEqual(['20', '0,00', 'Beregnet'])
  })

  it('gives nothing while the current method is not ready', () => {
    expect(resultTableText(twoPoint('4043', ''))).toBeNull()
    expect(resultTableText({ ...twoPoint('4043', '9066'), method: 'multi-point' })).toBeNull()
  })
})

describe('resetValues', () => {
  it.each(['two-point', 'multi-point'] as const)('in %s mode empties only that method', (method) => {
    const state = multiPoint(MULTI_POINT_LOADS.map(String))
    Object.assign(state, { raw4: '4043', raw10: '9066', method })
    resetValues(state)
    expect(state.method).toBe(method)
    if (method === 'two-point') {
      expect([state.raw4, state.raw10]).toEqual(['', ''])
      expect(state.points.map((p) => p.raw)).toEqual(MULTI_POINT_LOADS.map(String))
    } else {
      expect([state.raw4, state.raw10]).toEqual(['4043', '9066'])
      expect(state.points.every((p) => p.raw === '')).toBe(true)
    }
  })
})
