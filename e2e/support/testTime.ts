// Time limits of the end-to-end tests on a busy machine. A test states what it needs on a quiet machine; scaled()
// gives that times ZELMO_TEST_TIME_SCALE (default 3, which holds beside a load of twice the cores, as the host's and
// the page's tests use it). Times the product itself fixes (the page's 30 s wait for the service, a VNC deadline)
// stay as they are: a test that waits for one waits that long plus its own scaled margin (beyond()).

const DEFAULT_SCALE = 3

/** The scale an environment value names; the default for none, and for anything but a positive number. */
export function timeScaleOf(value: string | undefined): number {
  const scale = Number(value)
  return value !== undefined && value.trim() !== '' && Number.isFinite(scale) && scale > 0 ? scale : DEFAULT_SCALE
}

export const TIME_SCALE = timeScaleOf(process.env.ZELMO_TEST_TIME_SCALE)

/** A quiet machine's limit in milliseconds, scaled. */
export const scaled = (quietMs: number) => Math.ceil(quietMs * TIME_SCALE)

/** A time the product fixes, then the test's own quiet-machine margin, scaled. */
export const beyond = (productMs: number, quietMarginMs: number) => productMs + scaled(quietMarginMs)

/** The playwright actions' and navigations' own limit (its default 30 s), scaled. */
export const ACTION_TIMEOUT_MS = scaled(30_000)
