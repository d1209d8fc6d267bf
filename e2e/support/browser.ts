// Debian's Chromium driven by playwright-core; never a downloaded browser. playwright gives every launch a
// fresh, empty profile folder of its own. Every launch is held on loopback by the outside guard, so every
// context and page a test makes from it is covered.
import { chromium, type Browser } from 'playwright-core'
import { startOutsideGuard } from './outsideGuard'

export const chromiumPath = process.env.ZELMO_CHROMIUM ?? '/usr/bin/chromium'

export async function launchBrowser(): Promise<{ browser: Browser; close: () => Promise<void> }> {
  const guard = await startOutsideGuard()
  const browser = await chromium
    .launch({
      executablePath: chromiumPath,
      headless: true,
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        ...guard.chromiumArgs,
      ],
    })
    .catch(async (error: unknown) => {
      await guard.close()
      throw error
    })
  return {
    browser,
    close: async () => {
      await browser.close()
      await guard.close()
    },
  }
}
