// Time limits of the end-to-end tests on a busy machine, on the page's tests' one scale (timeScale.ts). Times the
// product itself fixes (the page's 30 s wait for the service, a VNC deadline) stay as they are: a test that waits
// for one waits that long plus its own scaled margin (beyond()).
import { scaled } from '../../web/tests/support/timeScale'

export { TIME_SCALE, scaled, timeScaleOf } from '../../web/tests/support/timeScale'

/** A time the product fixes, then the test's own quiet-machine margin, scaled. */
export const beyond = (productMs: number, quietMarginMs: number) => productMs + scaled(quietMarginMs)

/** The playwright actions' and navigations' own limit (its default 30 s), scaled. */
export const ACTION_TIMEOUT_MS = scaled(30_000)
