// Pictures of the page for a person to look at, in <build>/e2e-screenshots; the tests assert nothing about them.
import { mkdirSync } from 'node:fs'
import path from 'node:path'
import type { Locator, Page } from 'playwright-core'
import { buildDir } from './program'

export const screenshotDir = path.join(buildDir, 'e2e-screenshots')

/**
 * Saves a picture of the page (the window, or all of it with `fullPage`) or of one element as `file`, a path below
 * the screenshot folder.
 */
export async function screenshot(target: Page | Locator, file: string, options: { fullPage?: boolean } = {}) {
  const full = path.join(screenshotDir, file)
  mkdirSync(path.dirname(full), { recursive: true })
  await target.screenshot({ path: full, ...options })
}
