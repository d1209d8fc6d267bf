// The winch load-cell calculator: readings typed at known loads become a straight line raw = offset + slope × load,
// which is extrapolated to 20 … 100 tonnes. Typed texts stay as typed; every number is derived from them.

export type CalcMethod = 'two-point' | 'multi-point'

export interface CalibrationPoint {
  /** The load in tonnes; identifies the point. */
  readonly load: number
  /** The reading as typed. */
  raw: string
}

export interface WinchCalcState {
  method: CalcMethod
  raw4: string
  raw10: string
  points: CalibrationPoint[]
}

export interface Regression {
  b0: number
  b1: number
  pointCount: number
  /** None when every reading is the same. */
  rSquared: number | null
}

export interface ResultRow {
  tonnes: number
  raw: number
}

export interface WinchCalculation {
  ready: boolean
  slope: number | null
  offset: number | null
  filledCount: number
  regression: Regression | null
  results: ResultRow[]
  equation: string
}

export const MULTI_POINT_LOADS: readonly number[] = [0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 7, 8, 9, 10]
export const RESULT_LOADS: readonly number[] = [20, 30, 40, 50, 60, 70, 80, 90, 100]
/** The loads of the two readings of the two-point method, in tonnes. */
const LOW_LOAD = 4
const HIGH_LOAD = 10

export function createWinchCalcState(): WinchCalcState {
  return {
    method: 'two-point',
    raw4: '',
    raw10: '',
    points: MULTI_POINT_LOADS.map((load) => ({ load, raw: '' })),
  }
}

const DECIMAL_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/

/**
 * A typed reading as a number: blanks anywhere are dropped (a thousands separator, a no-break space included), the
 * first comma is the decimal mark; anything but a plain decimal number gives NaN.
 */
export function parseRawValue(text: string): number {
  const compact = text.trim().replace(/\s/gu, '').replace(',', '.')
  if (!DECIMAL_NUMBER.test(compact)) return Number.NaN
  return Number(compact)
}

const decimalFormats = new Map<number, Intl.NumberFormat>()

/** A number in Norwegian form with at most `maxDecimals` decimals; "–" for a value that is not finite. */
export function formatDecimal(value: number, maxDecimals = 2): string {
  if (!Number.isFinite(value)) return '–'
  let format = decimalFormats.get(maxDecimals)
  if (!format) {
    format = new Intl.NumberFormat('nb-NO', { minimumFractionDigits: 0, maximumFractionDigits: maxDecimals })
    decimalFormats.set(maxDecimals, format)
  }
  const text = format.format(value)
  // A small negative value that rounds to zero shows no minus.
  return text === '−0' ? '0' : text
}

/** A load in tonnes with at most one decimal: "0,5", "10". */
export function formatLoad(tonnes: number): string {
  return formatDecimal(tonnes, 1)
}

/** The line through the readings at 4 t and 10 t; null unless both are finite. */
export function twoPointLine(raw4: number, raw10: number): { slope: number; offset: number } | null {
  if (!Number.isFinite(raw4) || !Number.isFinite(raw10)) return null
  const slope = (raw10 - raw4) / (HIGH_LOAD - LOW_LOAD)
  return { slope, offset: raw4 - LOW_LOAD * slope }
}

/**
 * The least-squares line through (load, reading) pairs; null when a reading is not finite or the loads have no
 * spread. Readings that are all the same give slope exactly 0 and no R²: that is decided on the readings themselves,
 * since sums of equal values do not cancel to exactly zero in floating point.
 */
export function leastSquares(points: readonly { load: number; value: number }[]): Regression | null {
  const n = points.length
  if (n === 0 || points.some((p) => !Number.isFinite(p.value) || !Number.isFinite(p.load))) return null
  const meanX = points.reduce((sum, p) => sum + p.load, 0) / n
  const meanY = points.reduce((sum, p) => sum + p.value, 0) / n
  let sxx = 0
  let sxy = 0
  let syy = 0
  // Sums of products of deviations from the means: the same quantities as Σxy − n·x̄·ȳ and its kin, without
  // subtracting two large, nearly equal sums.
  for (const { load, value } of points) {
    const dx = load - meanX
    const dy = value - meanY
    sxx += dx * dx
    sxy += dx * dy
    syy += dy * dy
  }
  if (sxx === 0) return null
  const first = points[0]!.value
  if (points.every((p) => p.value === first)) return { b0: first, b1: 0, pointCount: n, rSquared: null }
  const b1 = sxy / sxx
  return { b0: meanY - b1 * meanX, b1, pointCount: n, rSquared: syy > 0 ? (sxy * sxy) / (sxx * syy) : null }
}

/** "837,1667 × T + 694,33"; "–" without a line. The sign in front of the offset follows its shown value. */
export function equationText(slope: number | null, offset: number | null): string {
  if (slope === null || offset === null || !Number.isFinite(slope) || !Number.isFinite(offset)) return '–'
  const shownOffset = formatDecimal(Math.abs(offset), 2)
  const sign = offset < 0 && shownOffset !== '0' ? '−' : '+'
  return `${formatDecimal(slope, 4)} × T ${sign} ${shownOffset}`
}

/** Everything the page shows, derived from the typed texts and the method. */
export function calculate(state: WinchCalcState): WinchCalculation {
  const parsed = state.points.map((p) => ({ load: p.load, value: parseRawValue(p.raw) }))
  const filledCount = parsed.filter((p) => Number.isFinite(p.value)).length
  const regression = filledCount === parsed.length ? leastSquares(parsed) : null
  let line: { slope: number; offset: number } | null
  if (state.method === 'two-point') line = twoPointLine(parseRawValue(state.raw4), parseRawValue(state.raw10))
  else line = regression ? { slope: regression.b1, offset: regression.b0 } : null
  return {
    ready: line !== null,
    slope: line?.slope ?? null,
    offset: line?.offset ?? null,
    filledCount,
    regression,
    results: line ? RESULT_LOADS.map((tonnes) => ({ tonnes, raw: line.offset + line.slope * tonnes })) : [],
    equation: equationText(line?.slope ?? null, line?.offset ?? null),
  }
}

/** Two decimals, decimal comma, no grouping; a hyphen-minus for negatives, none on a value that rounds to zero. */
function spreadsheetDecimal(value: number): string {
  const fixed = value.toFixed(2)
  return (Number(fixed) === 0 ? (0).toFixed(2) : fixed).replace('.', ',')
}

/**
 * The table "Kopier til Excel" puts on the clipboard: a header, the readings and the nine results, cells joined by
 * tabs and rows by line feeds (none after the last); null while the current method is not ready.
 */
export function resultTableText(state: WinchCalcState): string | null {
  const { ready, results } = calculate(state)
  if (!ready) return null
  const rows: string[][] = [['Belastning (T)', 'Råverdi', 'Type']]
  if (state.method === 'two-point') {
    rows.push([String(LOW_LOAD), String(parseRawValue(state.raw4)), 'Målt'])
    rows.push([String(HIGH_LOAD), String(parseRawValue(state.raw10)), 'Målt'])
  } else {
    for (const point of state.points) rows.push([formatLoad(point.load), point.raw, 'Målt'])
  }
  for (const row of results) rows.push([String(row.tonnes), spreadsheetDecimal(row.raw), 'Beregnet'])
  return rows.map((cells) => cells.join('\t')).join('\n')
}

/** Empties the readings of the current method; the other method's readings and the method stay. */
export function resetValues(state: WinchCalcState): void {
  if (state.method === 'two-point') {
    state.raw4 = ''
    state.raw10 = ''
  } else {
    for (const point of state.points) point.raw = ''
  }
}
