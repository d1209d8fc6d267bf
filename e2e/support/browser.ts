// Debian's Chromium driven by playwright-core; never a downloaded browser. playwright gives every launch a
// fresh, empty profile folder of its own. Every launch is held on loopback by the outside guard (outsideGuard.ts),
// which covers every context and page a test makes from it.
import { chromium, type Browser } from 'playwright-core'
import { startOutsideProxy, watchBrowser } from './outsideGuard'
import { watchPolicyBreaches } from './policyGuard'
import { ACTION_TIMEOUT_MS } from './testTime'

export const chromiumPath = process.env.ZELMO_CHROMIUM ?? '/usr/bin/chromium'

export interface BrowserOptions {
  /** WebGL by the software renderer (SwiftShader), for the pages that draw with it; off by default. */
  webgl?: boolean
}

const WEBGL_ARGS = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader']

export async function launchBrowser(
  options: BrowserOptions = {},
): Promise<{ browser: Browser; close: () => Promise<void> }> {
  const proxy = await startOutsideProxy()
  const browser = await chromium
    .launch({
      executablePath: chromiumPath,
      headless: true,
      args: [
        '--no-sandbox',
        ...(options.webgl ? WEBGL_ARGS : ['--disable-gpu']),
        '--disable-quic',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        ...proxy.chromiumArgs,
      ],
    })
    .catch(async (error: unknown) => {
      await proxy.close()
      throw error
    })
  watchBrowser(browser)
  watchPolicyBreaches(browser)
  // Clicks, fills and navigations wait as long as a busy machine needs.
  browser.on('context', (context) => context.setDefaultTimeout(ACTION_TIMEOUT_MS))
  return {
    browser,
    close: async () => {
      await browser.close()
      await proxy.close()
    },
  }
}
