// The one time scale of every test layer (the page's tests, the end-to-end tests). A test states what it needs on
// a quiet machine; scaled() gives that times ZELMO_TEST_TIME_SCALE (default 3, which holds beside a load of twice
// the cores, as the host's tests use it too). Imports nothing, so the end-to-end tests can share it.

const DEFAULT_SCALE = 3

/** The scale an environment value names; the default for none, and for anything but a positive number. */
export function timeScaleOf(value: string | undefined): number {
  const scale = Number(value)
  return value !== undefined && value.trim() !== '' && Number.isFinite(scale) && scale > 0 ? scale : DEFAULT_SCALE
}

export const TIME_SCALE = timeScaleOf(process.env.ZELMO_TEST_TIME_SCALE)

/** A quiet machine's limit in milliseconds, scaled. */
export const scaled = (quietMs: number) => Math.ceil(quietMs * TIME_SCALE)
