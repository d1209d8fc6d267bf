// One program in serve mode and one browser for a whole test file, started before its tests and ended after.
import { afterAll, beforeAll } from 'vitest'
import type { Browser } from 'playwright-core'
import { launchBrowser, type BrowserOptions } from './browser'
import { startProgram, type RunningProgram } from './program'
import { openSignedIn, type SignedIn, type SignedInOptions } from './session'

export interface SuiteHandles {
  readonly program: RunningProgram
  readonly browser: Browser
  /** A user signed in on this program in a browser context of its own (session.ts, openSignedIn). */
  openSignedIn(options?: SignedInOptions): Promise<SignedIn>
}

export function useProgramAndBrowser(
  args: string[] = [],
  env: NodeJS.ProcessEnv = {},
  browserOptions: BrowserOptions = {},
): SuiteHandles {
  let program: RunningProgram | undefined
  let browser: Browser | undefined
  let closeBrowser: (() => Promise<void>) | undefined
  beforeAll(async () => {
    program = await startProgram(args, env)
    ;({ browser, close: closeBrowser } = await launchBrowser(browserOptions))
  })
  afterAll(async () => {
    await closeBrowser?.()
    await program?.stop()
  })
  const handles: SuiteHandles = {
    openSignedIn: (options = {}) => openSignedIn(handles.browser, handles.program.startUrl, options),
    get program() {
      if (!program) throw new Error('the program is not started yet')
      return program
    },
    get browser() {
      if (!browser) throw new Error('the browser is not started yet')
      return browser
    },
  }
  return handles
}
