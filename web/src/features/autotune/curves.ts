// The trend charts' geometry: a 1000 × 235 drawing with the plot from x 52 to 980 and the raw HMI range −100 … 100
// from y 30 to 200. The curve paths serve the live chart and the fixed chart image alike.
import { AXIS_NAMES, CURVES, curveKey, type AutotuneRecording, type AutotuneSample, type Axis } from './model'

export const CHART_WIDTH = 1000
export const CHART_HEIGHT = 235
export const PLOT_LEFT = 52
export const PLOT_RIGHT = 980
export const PLOT_WIDTH = PLOT_RIGHT - PLOT_LEFT
export const PLOT_TOP = 30
export const PLOT_BOTTOM = 200
export const TIME_LABEL_Y = 220
export const VALUE_LINES = [-100, -50, 0, 50, 100]
export const TIME_LINES = 7
/** A gap longer than this between the end of one read and the start of the next breaks the line. */
export const MAX_JOIN_GAP_MS = 2500
export const VALUE_LIMIT = 100

export const valueY = (v: number) => 115 - 0.85 * v
export const timeX = (t: number, from: number, to: number) =>
  PLOT_LEFT + ((t - from) / Math.max(1, to - from)) * PLOT_WIDTH
export const timeLineX = (i: number) => PLOT_LEFT + (i * PLOT_WIDTH) / (TIME_LINES - 1)
export const timeLineTime = (i: number, from: number, to: number) => from + ((to - from) * i) / (TIME_LINES - 1)
export const timeLabelAnchor = (i: number) => (i === 0 ? 'start' : i === TIME_LINES - 1 ? 'end' : 'middle')

/**
 * Index of the first sample at or after `from`. Samples are kept oldest first, so those before it lie outside the
 * window; an hour of samples under a one-minute window is then skipped without a walk.
 */
function firstInWindow(samples: readonly AutotuneSample[], from: number): number {
  let low = 0
  let high = samples.length
  while (low < high) {
    const middle = (low + high) >>> 1
    if (samples[middle].timestamp < from) low = middle + 1
    else high = middle
  }
  return low
}

/** One SVG path description per curve of the axis, in curve order; breaks at gaps, errors and values past ±100. */
export function buildCurvePaths(samples: readonly AutotuneSample[], axis: Axis, from: number, to: number): string[] {
  // The window's samples and their x, written once for all five curves.
  const inWindow: AutotuneSample[] = []
  const xs: string[] = []
  for (let i = firstInWindow(samples, from); i < samples.length; i++) {
    const sample = samples[i]
    if (sample.timestamp < from || sample.timestamp > to) continue
    inWindow.push(sample)
    xs.push(timeX(sample.timestamp, from, to).toFixed(2))
  }
  return CURVES.map((curve) => {
    const key = curveKey(axis, curve.id)
    let path = ''
    let drawing = false
    let lastEnd = 0
    inWindow.forEach((sample, i) => {
      const reading = sample.values[key]
      const value = reading?.value
      if (!reading || typeof value !== 'number' || !Number.isFinite(value) || reading.error) {
        drawing = false
        return
      }
      if (Math.abs(value) > VALUE_LIMIT) {
        drawing = false
        return
      }
      const point = `${xs[i]},${valueY(value).toFixed(2)}`
      if (drawing && sample.timestamp - lastEnd <= MAX_JOIN_GAP_MS) path += `L${point} `
      else path += `M${point} l0,0 `
      lastEnd = Math.max(sample.timestamp, sample.completedAt)
      drawing = true
    })
    return path
  })
}

/** Whether a sample in the window holds a curve value of the axis past ±100 (a missing value counts as 0). */
export function hasOutOfRange(samples: readonly AutotuneSample[], axis: Axis, from: number, to: number): boolean {
  const keys = CURVES.map((c) => curveKey(axis, c.id))
  for (let i = firstInWindow(samples, from); i < samples.length; i++) {
    const s = samples[i]
    if (s.timestamp >= from && s.timestamp <= to && keys.some((k) => Math.abs(s.values[k]?.value ?? 0) > VALUE_LIMIT))
      return true
  }
  return false
}

/** The sample in [from, to] whose timestamp is nearest to `time`, the earlier one on a tie. */
export function nearestSample(
  samples: readonly AutotuneSample[],
  time: number,
  from: number,
  to: number,
): AutotuneSample | null {
  let best: AutotuneSample | null = null
  let bestDistance = Infinity
  for (const sample of samples) {
    if (sample.timestamp < from || sample.timestamp > to) continue
    const distance = Math.abs(sample.timestamp - time)
    if (distance < bestDistance) {
      best = sample
      bestDistance = distance
    }
  }
  return best
}

const pad2 = (n: number) => String(n).padStart(2, '0')
const utcClock = (ms: number) => {
  const d = new Date(ms)
  return `${pad2(d.getUTCHours())}:${pad2(d.getUTCMinutes())}:${pad2(d.getUTCSeconds())}Z`
}

export function escapeXml(text: string): string {
  return text.replace(/[<>&"']/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' })[c]!)
}

const GRID = '#444d56'
const LABEL = '#b9c2cc'

/** The chart image of one axis without its root element: background, title, legend, grid, labels and curves. */
export function axisChartContent(recording: AutotuneRecording | null, axis: Axis, from: number, to: number): string {
  const parts: string[] = [`<rect width="${CHART_WIDTH}" height="${CHART_HEIGHT}" fill="#282f35"/>`]
  parts.push(
    `<text x="15" y="18" fill="#fff" font-family="sans-serif" font-size="13">${escapeXml(
      `${axis}-Reg · ${AXIS_NAMES[axis]} · råverdier`,
    )}</text>`,
  )
  CURVES.forEach((curve, i) => {
    parts.push(
      `<text x="${480 + 95 * i}" y="18" fill="${curve.color}" font-family="sans-serif" font-size="12">${curve.label}</text>`,
    )
  })
  for (const v of VALUE_LINES) {
    const y = valueY(v)
    parts.push(`<line x1="${PLOT_LEFT}" y1="${y}" x2="${PLOT_RIGHT}" y2="${y}" stroke="${GRID}"/>`)
    parts.push(
      `<text x="44" y="${y + 4}" text-anchor="end" fill="${LABEL}" font-family="sans-serif" font-size="11">${v}</text>`,
    )
  }
  for (let i = 0; i < TIME_LINES; i++) {
    const x = timeLineX(i)
    parts.push(`<line x1="${x}" y1="${PLOT_TOP}" x2="${x}" y2="${PLOT_BOTTOM}" stroke="${GRID}"/>`)
    parts.push(
      `<text x="${x}" y="${TIME_LABEL_Y}" text-anchor="${timeLabelAnchor(i)}" fill="${LABEL}" ` +
        `font-family="sans-serif" font-size="11">${utcClock(timeLineTime(i, from, to))}</text>`,
    )
  }
  const paths = buildCurvePaths(recording?.samples ?? [], axis, from, to)
  CURVES.forEach((curve, i) => {
    parts.push(
      `<path d="${paths[i].trimEnd()}" stroke="${curve.color}" stroke-width="1.5" stroke-linecap="round" fill="none"/>`,
    )
  })
  return parts.join('')
}

/** A stand-alone SVG image of one axis over [from, to]. */
export function renderAxisChartSvg(recording: AutotuneRecording | null, axis: Axis, from: number, to: number): string {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${CHART_WIDTH} ${CHART_HEIGHT}" ` +
    `width="${CHART_WIDTH}" height="${CHART_HEIGHT}">${axisChartContent(recording, axis, from, to)}</svg>`
  )
}
