// The built-in demo recording: ten minutes of a small boat holding position, with quick deviations, a restless Y
// response and spikes in Z's speed, so the page can be tried without a PLC.
import {
  AXES,
  REGULATORS,
  TERMS,
  curveKey,
  defaultSignalBindings,
  regulatorKey,
  setpointKey,
  type AutotuneRecording,
  type AutotuneSample,
  type SignalReading,
} from './model'

export const DEMO_INFO = 'Demo: småbåt med raske utslag, urolig Y-respons og spisser i Z-fart.'
export const DEMO_SECONDS = 600
const READ_MS = 150

const clamp = (v: number) => Math.min(100, Math.max(-100, v))
const bump = (s: number, c: number, w: number, a: number) => a * Math.exp(-0.5 * ((s - c) / w) ** 2)
const frac = (x: number) => x - Math.floor(x)
const noise = (s: number, k: number) => 2 * frac(43758.5453 * Math.sin(127.1 * s + 311.7 * k)) - 1
const logistic = (x: number) => 1 / (1 + Math.exp(-x))

const BASE = [8, 6, -9]
const events = [
  (s: number) => bump(s, 333, 2.5, -110) + bump(s, 344, 5, 73) + bump(s, 432, 2.5, 48) + bump(s, 550, 3, -43),
  (s: number) =>
    bump(s, 331, 2.5, -105) +
    bump(s, 341, 4, 95) +
    37 * Math.sin((s - 350) / 8.8) * (0.7 + 0.3 * Math.cos(s / 70)) +
    bump(s, 370, 5, -58) +
    bump(s, 539, 3, -45),
  (s: number) => bump(s, 337, 1.3, 78) + bump(s, 459, 1.2, 98) - bump(s, 550, 1.7, 35),
]

function deviation(s: number, a: number): number {
  const onset = logistic((s - 330) / 1.5)
  return clamp(onset * (BASE[a] + events[a](s)) + 1.4 * Math.sin(0.8 * s + 1.3 * a) + 1.1 * noise(s, a + 1))
}

function spikes(s: number): number {
  let sum = 0
  for (let k = 0; k <= 21; k++) sum += bump(s, 305 + 13.2 * k, 0.65, k % 3 === 0 ? -110 : 74)
  return sum
}

const SPEED_GAIN = [1.1, 1.6, 0.5]
const SPEED_NOISE = [1.2, 2.4, 5]
const WIND_BASE = [5, 3, -5]
const TARGET_BASE = [17, 16, -10]
const TARGET_DEVIATION = [0.32, 0.45, 0.2]
const TARGET_SPEED = [0.17, 0.2, 0.06]
const PD_RATE = [0.65, 0.5, 0.7]
const PI_OFFSET = [6, 5, -2]
const PI_RATE = [0.5, 0.4, 0.6]
const PD_NOISE = [2.5, 3, 1.7]
const PI_NOISE = [4.5, 5.5, 2.7]
const CONSTANTS: Record<string, number[]> = {
  'PD.P': [-0.2, -0.4, -0.4],
  'PD.I': [0, 0, 0],
  'PD.D': [-17, -15, -4],
  'PI.P': [13, 11, 5],
  'PI.I': [0.4, 0.3, 0.4],
  'PI.D': [0, 0, 0],
}

/** Six decimals, halves toward positive infinity. */
const round6 = (v: number) => Math.floor(v * 1e6 + 0.5) / 1e6

/** The demo's raw values of one axis per second, s = 0 … 600, before rounding; exported for the golden test. */
export function demoAxisValues(a: number): Record<string, number>[] {
  const axis = AXES[a]
  let pdState = 0
  let piState = 0
  const rows: Record<string, number>[] = []
  for (let s = 0; s <= DEMO_SECONDS; s++) {
    const engage = logistic((s - 332) / 1.2)
    const dev = deviation(s, a)
    const speed = clamp(
      -(dev - deviation(s - 1, a)) * SPEED_GAIN[a] + (a === 2 ? spikes(s) : 0) + noise(s, 10 + a) * SPEED_NOISE[a],
    )
    const wind = clamp(WIND_BASE[a] + 1.8 * Math.sin(s / 32 + a) + 0.6 * noise(s, 20 + a))
    const target = engage * (TARGET_BASE[a] + dev * TARGET_DEVIATION[a] - speed * TARGET_SPEED[a])
    pdState += (target - pdState) * PD_RATE[a]
    piState += (pdState + engage * PI_OFFSET[a] - piState) * PI_RATE[a]
    const row: Record<string, number> = {
      [curveKey(axis, 'deviation')]: dev,
      [curveKey(axis, 'speed')]: speed,
      [curveKey(axis, 'wind')]: wind,
      [curveKey(axis, 'pd')]: clamp(pdState + noise(s, 30 + a) * PD_NOISE[a]),
      [curveKey(axis, 'pi')]: clamp(piState + noise(s, 40 + a) * PI_NOISE[a]),
      [setpointKey(axis)]: 0,
    }
    for (const regulator of REGULATORS) {
      for (const term of TERMS) row[regulatorKey(regulator, axis, term)] = CONSTANTS[`${regulator}.${term}`][a]
      row[`${regulator}.${axis}.mode`] = 1
    }
    rows.push(row)
  }
  return rows
}

export function createDemoRecording(now: number): AutotuneRecording {
  const startedAt = now - DEMO_SECONDS * 1000
  const axes = AXES.map((_, a) => demoAxisValues(a))
  const samples: AutotuneSample[] = []
  for (let s = 0; s <= DEMO_SECONDS; s++) {
    const timestamp = startedAt + 1000 * s
    const values: Record<string, SignalReading> = {}
    axes.forEach((rows, a) => {
      for (const [key, v] of Object.entries(rows[s])) {
        const value = round6(v)
        values[key] = {
          value,
          raw: String(value),
          dataType: 'REAL',
          readAtMs: timestamp + 25 + 35 * a,
          error: null,
        }
      }
    })
    samples.push({ timestamp, completedAt: timestamp + READ_MS, values })
  }
  return {
    id: `demo-${now}`,
    source: 'demo',
    ip: '',
    startedAt,
    stoppedAt: now + READ_MS,
    bindings: defaultSignalBindings(),
    samples,
    skippedTicks: 0,
  }
}
