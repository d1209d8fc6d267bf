// One program in serve mode and one browser for a whole test file, started before its tests and ended after.
import { afterAll, beforeAll } from 'vitest'
import type { Browser } from 'playwright-core'
import { launchBrowser, type BrowserOptions } from './browser'
import { startProgram, type RunningProgram } from './program'

export interface SuiteHandles {
  readonly program: RunningProgram
  readonly browser: Browser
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
  return {
    get program() {
      if (!program) throw new Error('the program is not started yet')
      return program
    },
    get browser() {
      if (!browser) throw new Error('the browser is not started yet')
      return browser
    },
  }
}
