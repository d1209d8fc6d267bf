// Time limits of the page's tests on a busy machine. A test states what it needs on a quiet machine; scaled() gives
// that times ZELMO_TEST_TIME_SCALE (default 3, which holds beside a load of twice the cores, as the host's and the
// end-to-end tests use it). Times the page itself fixes stay as they are; only a test's own wait around them scales.
import { vi } from 'vitest'

const DEFAULT_SCALE = 3

/** The scale an environment value names; the default for none, and for anything but a positive number. */
export function timeScaleOf(value: string | undefined): number {
  const scale = Number(value)
  return value !== undefined && value.trim() !== '' && Number.isFinite(scale) && scale > 0 ? scale : DEFAULT_SCALE
}

export const TIME_SCALE = timeScaleOf(process.env.ZELMO_TEST_TIME_SCALE)

/** A quiet machine's limit in milliseconds, scaled. */
export const scaled = (quietMs: number) => Math.ceil(quietMs * TIME_SCALE)

/** vi.waitFor with its limit (1 s on a quiet machine unless given) scaled. */
export const waitFor = <T>(check: () => T | Promise<T>, quietMs = 1000) =>
  vi.waitFor(check, { timeout: scaled(quietMs) })
