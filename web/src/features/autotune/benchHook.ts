// The page benchmark's entry (bench/autotune): present only when the benchmark's start script asked for it before
// the page loaded. It fills the page with a full hour of every signal and then appends through the recorder's own
// path, so the figures are those of a real recording.
import { buildAnalysisImage } from './analysis'
import { MAX_SAMPLES, type AutotuneSample, type SignalReading } from './model'
import type { AutotuneRecorder } from './recorder'

declare global {
  interface Window {
    __zelmoAutotuneBench?: boolean | AutotuneBench
  }
}

export interface AutotuneBench {
  /** Replaces the recording by one hour of samples of all bindings; gives the number of readings per sample. */
  fillHour(): number
  /** Appends one sample the way a tick does; the page measures it as SAMPLE_MEASURE. */
  appendOne(): void
  /** Milliseconds for the analysis image of the window. */
  analysisImage(windowSeconds: number): Promise<number>
}

function readingsAt(keys: string[], s: number): Record<string, SignalReading> {
  const values: Record<string, SignalReading> = {}
  keys.forEach((key, i) => {
    const value = Math.round(80 * Math.sin(s / 17 + i) * 1000) / 1000
    values[key] = { value, raw: String(value), dataType: 'REAL', readAtMs: s * 1000, error: null }
  })
  return values
}

export function installAutotuneBench(recorder: AutotuneRecorder): void {
  if (window.__zelmoAutotuneBench !== true) return
  let second = 0
  const keys = () => recorder.bindings.value.map((b) => b.key)
  window.__zelmoAutotuneBench = {
    fillHour() {
      const start = Date.now() - MAX_SAMPLES * 1000
      const samples: AutotuneSample[] = []
      for (second = 0; second < MAX_SAMPLES; second++) {
        const timestamp = start + second * 1000
        samples.push({ timestamp, completedAt: timestamp + 150, values: readingsAt(keys(), second) })
      }
      recorder.recording.value = {
        id: 'bench',
        source: 'plc',
        ip: '192.168.250.10',
        startedAt: start,
        stoppedAt: null,
        bindings: recorder.bindings.value.map((b) => ({ ...b, tag: b.tag || `Bench_${b.key.replace(/\./g, '_')}` })),
        samples,
        skippedTicks: 0,
      }
      return keys().length
    },
    appendOne() {
      const timestamp = recorder.recording.value!.samples.at(-1)!.timestamp + 1000
      recorder.append(readingsAt(keys(), second++), timestamp)
    },
    async analysisImage(windowSeconds) {
      const started = performance.now()
      await buildAnalysisImage(recorder.recording.value, windowSeconds, Date.now())
      return performance.now() - started
    },
  }
}
