// Debian's Chromium driven by playwright-core; never a downloaded browser. playwright gives every launch a
// fresh, empty profile folder of its own. Every launch is held on loopback by the outside guard (outsideGuard.ts),
// which covers every context and page a test makes from it.
import { chromium, type Browser, type BrowserContext } from 'playwright-core'
import { startOutsideProxy, watchBrowser } from './outsideGuard'
import { watchPolicyBreaches } from './policyGuard'
import { ACTION_TIMEOUT_MS } from './testTime'

export const chromiumPath = process.env.ZELMO_CHROMIUM ?? '/usr/bin/chromium'

export interface BrowserOptions {
  /** WebGL by the software renderer (SwiftShader), for the pages that draw with it; off by default. */
  webgl?: boolean
}

const WEBGL_ARGS = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader']

const COMMON_ARGS = [
  '--no-sandbox',
  '--disable-quic',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
]

export async function launchBrowser(
  options: BrowserOptions = {},
): Promise<{ browser: Browser; close: () => Promise<void> }> {
  const proxy = await startOutsideProxy()
  const browser = await chromium
    .launch({
      executablePath: chromiumPath,
      headless: true,
      args: [...COMMON_ARGS, ...(options.webgl ? WEBGL_ARGS : ['--disable-gpu']), ...proxy.chromiumArgs],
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

/** Chromium in a window of its own on the display (headful), 1600x1000 at the screen's corner, with the profile
 * folder `profile`: for comparing with the program's window under the same X events. */
export async function launchWindowedChromium(
  profile: string,
): Promise<{ context: BrowserContext; close: () => Promise<void> }> {
  const proxy = await startOutsideProxy()
  const context = await chromium
    .launchPersistentContext(profile, {
      executablePath: chromiumPath,
      headless: false,
      viewport: null,
      args: [
        ...COMMON_ARGS,
        '--disable-gpu',
        '--window-position=0,0',
        '--window-size=1600,1000',
        ...proxy.chromiumArgs,
      ],
    })
    .catch(async (error: unknown) => {
      await proxy.close()
      throw error
    })
  return {
    context,
    close: async () => {
      await context.close()
      await proxy.close()
    },
  }
}
