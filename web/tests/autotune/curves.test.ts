// The trend charts' curve paths (golden strings), the snapping cursor, and the chart image's structure.
import { execFileSync } from 'node:child_process'
import { describe, expect, it } from 'vitest'
import { buildCurvePaths, hasOutOfRange, nearestSample, renderAxisChartSvg } from '@/features/autotune/curves'
import type { AutotuneRecording, AutotuneSample, SignalReading } from '@/features/autotune/model'
import { defaultSignalBindings } from '@/features/autotune/model'

type Point = [t: number, value: number | null, options?: { readMs?: number; error?: string; missing?: boolean }]

/** Samples of X's deviation only: [timestamp, value, options]. */
function samples(points: Point[]): AutotuneSample[] {
  return points.map(([t, value, options = {}]): AutotuneSample => {
    const reading: SignalReading = { value, raw: null, dataType: 'REAL', readAtMs: t, error: options.error ?? null }
    return {
      timestamp: t,
      completedAt: t + (options.readMs ?? 150),
      values: options.missing ? {} : { 'X.deviation': reading },
    }
  })
}
const deviationPath = (points: Point[], from = 0, to = 10_000) => buildCurvePaths(samples(points), 'X', from, to)[0]

describe('buildCurvePaths', () => {
  it.each<[string, Point[], string]>([
    [
      '1 s samples with 150 ms reads join',
      [
        [0, 0],
        [1000, 50],
        [2000, -50],
      ],
      'M52.00,115.00 l0,0 L144.80,72.50 L237.60,157.50 ',
    ],
    [
      'one skipped second still joins',
      [
        [0, 0],
        [2000, 10],
      ],
      'M52.00,115.00 l0,0 L237.60,106.50 ',
    ],
    [
      'a 3 s pause breaks',
      [
        [0, 0],
        [3000, 10],
      ],
      'M52.00,115.00 l0,0 M330.40,106.50 l0,0 ',
    ],
    [
      'a long read counts from its end',
      [
        [0, 0, { readMs: 1200 }],
        [3500, 10],
      ],
      'M52.00,115.00 l0,0 L376.80,106.50 ',
    ],
    [
      '100 is drawn on the top edge',
      [
        [0, 100],
        [1000, -100],
      ],
      'M52.00,30.00 l0,0 L144.80,200.00 ',
    ],
    [
      '100.5 is not drawn and breaks',
      [
        [0, 0],
        [1000, 100.5],
        [2000, 0],
      ],
      'M52.00,115.00 l0,0 M237.60,115.00 l0,0 ',
    ],
    [
      'an error and a missing reading break',
      [
        [0, 0],
        [1000, 5, { error: 'CIP' }],
        [2000, 0],
        [3000, 0, { missing: true }],
        [4000, 0],
      ],
      'M52.00,115.00 l0,0 M237.60,115.00 l0,0 M423.20,115.00 l0,0 ',
    ],
    [
      'a null value breaks',
      [
        [0, 0],
        [1000, null],
        [2000, 0],
      ],
      'M52.00,115.00 l0,0 M237.60,115.00 l0,0 ',
    ],
    [
      'nothing in the window draws nothing',
      [
        [-5000, 1],
        [20_000, 1],
      ],
      '',
    ],
  ])('%s', (_name, points, path) => {
    expect(deviationPath(points)).toBe(path)
  })

  it('draws only the window: samples before it neither draw nor break the first piece', () => {
    // Ten minutes at 1 s, a window of the last 60 s; an error just before the window changes nothing.
    const points: Point[] = Array.from({ length: 601 }, (_, s) => [
      s * 1000,
      s === 539 ? 0 : 1,
      s === 539 ? { error: 'x' } : {},
    ])
    const path = deviationPath(points, 540_000, 600_000)
    expect(path.startsWith('M52.00,114.15 l0,0 L67.47,114.15 ')).toBe(true)
    expect(path.match(/M/g)).toHaveLength(1)
    expect(path.match(/L/g)).toHaveLength(60)
    expect(path.endsWith('L980.00,114.15 ')).toBe(true)
  })

  it('gives five paths in curve order; curves without readings stay empty', () => {
    const paths = buildCurvePaths(samples([[0, 1]]), 'X', 0, 1000)
    expect(paths).toHaveLength(5)
    expect(paths.slice(1)).toEqual(['', '', '', ''])
    expect(buildCurvePaths(samples([[0, 1]]), 'Y', 0, 1000)[0]).toBe('')
  })

  it('notes values past ±100 in the window only, a missing one counting as 0', () => {
    expect(
      hasOutOfRange(
        samples([
          [0, 100],
          [1000, null],
        ]),
        'X',
        0,
        2000,
      ),
    ).toBe(false)
    expect(hasOutOfRange(samples([[0, -100.5]]), 'X', 0, 2000)).toBe(true)
    expect(hasOutOfRange(samples([[0, -100.5]]), 'X', 1, 2000)).toBe(false)
  })
})

describe('nearestSample', () => {
  const list = samples([
    [0, 1],
    [1000, 2],
    [2000, 3],
    [5000, 4],
  ])
  it.each([
    [-10_000, 0],
    [400, 0],
    [500, 0],
    [501, 1000],
    [3500, 2000],
    [99_000, 2000],
  ])('at %i snaps to %i inside [0, 3000]', (time, expected) => {
    expect(nearestSample(list, time, 0, 3000)?.timestamp).toBe(expected)
  })
  it('finds nothing in an empty window', () => {
    expect(nearestSample(list, 0, 6000, 7000)).toBeNull()
  })
})

describe('renderAxisChartSvg', () => {
  const recording: AutotuneRecording = {
    id: 'r',
    source: 'plc',
    ip: '10.0.0.5',
    startedAt: 0,
    stoppedAt: null,
    bindings: defaultSignalBindings(),
    samples: samples([
      [Date.UTC(2026, 0, 1, 12, 0, 0), 10],
      [Date.UTC(2026, 0, 1, 12, 0, 1), 20],
    ]),
    skippedTicks: 0,
  }
  const from = Date.UTC(2026, 0, 1, 11, 59, 0)
  const to = Date.UTC(2026, 0, 1, 12, 0, 1)
  const svg = renderAxisChartSvg(recording, 'X', from, to)

  it('is well-formed XML (xmllint)', () => {
    execFileSync('xmllint', ['--noout', '-'], { input: svg })
  })

  it('lays out background, title, legend, grids with labels, then the five curves', () => {
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml')
    const root = doc.documentElement
    expect(root.namespaceURI).toBe('http://www.w3.org/2000/svg')
    expect([root.getAttribute('viewBox'), root.getAttribute('width'), root.getAttribute('height')]).toEqual([
      '0 0 1000 235',
      '1000',
      '235',
    ])
    const order = Array.from(root.children).map((e) => e.tagName)
    expect(order).toEqual([
      'rect',
      'text',
      ...Array(5).fill('text'),
      ...Array(5).fill(['line', 'text']).flat(),
      ...Array(7).fill(['line', 'text']).flat(),
      ...Array(5).fill('path'),
    ])
    const texts = Array.from(root.querySelectorAll('text')).map((t) => t.textContent)
    expect(texts.slice(0, 6)).toEqual(['X-Reg · Longships · råverdier', 'Deviation', 'Speed', 'Wind', 'PD', 'PI'])
    expect(texts.slice(6, 11)).toEqual(['-100', '-50', '0', '50', '100'])
    expect(texts.slice(11)).toEqual([
      '11:59:00Z',
      '11:59:10Z',
      '11:59:20Z',
      '11:59:30Z',
      '11:59:40Z',
      '11:59:50Z',
      '12:00:01Z',
    ])
    const anchors = Array.from(root.querySelectorAll('text'))
      .slice(11)
      .map((t) => t.getAttribute('text-anchor'))
    expect(anchors).toEqual(['start', 'middle', 'middle', 'middle', 'middle', 'middle', 'end'])
    const zero = root.querySelectorAll('text')[8]
    expect([zero.getAttribute('x'), zero.getAttribute('y')]).toEqual(['44', '119'])
    const paths = Array.from(root.querySelectorAll('path'))
    expect(paths.map((p) => p.getAttribute('stroke'))).toEqual(['#de242c', '#008dd2', '#ff00ff', '#fceb32', '#00cc26'])
    expect(paths[0].getAttribute('d')).toBe('M964.79,106.50 l0,0 L980.00,98.00')
  })
})
