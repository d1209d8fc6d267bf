// Time limits of the page's tests on a busy machine (see timeScale.ts). Times the page itself fixes stay as they
// are; only a test's own wait around them scales.
import { vi } from 'vitest'

import { scaled } from './timeScale'

export { TIME_SCALE, scaled, timeScaleOf } from './timeScale'

/** vi.waitFor with its limit (1 s on a quiet machine unless given) scaled. */
export const waitFor = <T>(check: () => T | Promise<T>, quietMs = 1000) =>
  vi.waitFor(check, { timeout: scaled(quietMs) })
