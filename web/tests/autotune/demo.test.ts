// The demo recording against values computed apart from the page's code (demo_golden.py, in Python, wrote
// demo_golden.json from the formulas alone).
import { readFileSync } from 'node:fs'
import path from 'node:path'
import { describe, expect, it } from 'vitest'
import { createDemoRecording } from '@/features/autotune/demo'
import { scaled } from '../support/testTime'

const golden = JSON.parse(readFileSync(path.join(process.cwd(), 'tests/autotune/demo_golden.json'), 'utf8')) as Record<
  string,
  Record<string, number>
>

describe('createDemoRecording', () => {
  const now = 1_750_000_000_000
  const demo = createDemoRecording(now)

  it('spans ten minutes of 601 samples read in 150 ms, with the default bindings', () => {
    expect(demo).toMatchObject({ id: `demo-${now}`, source: 'demo', ip: '', skippedTicks: 0 })
    expect(demo.startedAt).toBe(now - 600_000)
    expect(demo.stoppedAt).toBe(now + 150)
    expect(demo.samples).toHaveLength(601)
    expect(demo.bindings).toHaveLength(60)
    const last = demo.samples[600]
    expect(last.timestamp).toBe(now)
    expect(last.completedAt).toBe(now + 150)
    expect(Object.keys(last.values)).toHaveLength(42)
    expect(last.values['Z.pi']).toMatchObject({ dataType: 'REAL', readAtMs: now + 25 + 70, error: null })
    expect(last.values['PD.Y.mode'].value).toBe(1)
    expect(last.values['X.setpoint'].value).toBe(0)
  })

  it.each(Object.entries(golden))('matches the golden values at %s', (where, values) => {
    const s = Number(where.split(':')[0])
    const sample = demo.samples[s]
    for (const [key, value] of Object.entries(values)) {
      const reading = sample.values[key]
      // One last-place difference of sin between the two languages may move the sixth decimal.
      expect(Math.abs(reading.value! - value), `${key} at s = ${s}`).toBeLessThanOrEqual(1.000001e-6)
      expect(reading.raw).toBe(String(reading.value))
    }
  })

  it(
    'holds every value within −100 … 100 with six decimals at most',
    () => {
      for (const sample of demo.samples) {
        for (const reading of Object.values(sample.values)) {
          expect(Math.abs(reading.value!)).toBeLessThanOrEqual(100)
          expect(Math.abs(reading.value! * 1e6 - Math.round(reading.value! * 1e6))).toBeLessThan(1e-6)
        }
      }
    },
    scaled(20_000),
  )
})
