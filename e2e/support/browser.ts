// Debian's Chromium driven by playwright-core; never a downloaded browser. playwright gives every launch a
// fresh, empty profile folder of its own.
import { chromium, type Browser } from 'playwright-core'

export const chromiumPath = process.env.ZELMO_CHROMIUM ?? '/usr/bin/chromium'

export async function launchBrowser(): Promise<{ browser: Browser; close: () => Promise<void> }> {
  const browser = await chromium.launch({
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
    ],
  })
  return { browser, close: () => browser.close() }
}
