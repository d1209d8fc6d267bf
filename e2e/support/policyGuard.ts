// Records every breach of the page's content security policy in any page of the browser (Chromium reports each as
// a console error, from the page, its frames and its workers); the hooks of guardHooks.ts fail the test, or the
// file, during which one happened, so a policy that blocks something the page needs is found.
import type { Browser, BrowserContext } from 'playwright-core'

const breaches: string[] = []

const isBreach = (text: string) => /Content Security Policy/i.test(text)

/** The breaches since the last call, oldest first (for a test that feeds the page hostile data); the record is emptied. */
export function takePolicyBreaches(): string[] {
  return breaches.splice(0)
}

/** Throws when a page broke its content policy since the last check; the record is emptied. */
export function failOnPolicyBreaches(when: string): void {
  const found = takePolicyBreaches()
  if (found.length > 0) throw new Error(`the page broke its content policy ${when}:\n  ${found.join('\n  ')}`)
}

function watch(context: BrowserContext): void {
  context.on('console', (message) => {
    if (message.type() === 'error' && isBreach(message.text()))
      breaches.push(`${message.text()} (at ${message.location().url || message.page()?.url() || 'an unknown place'})`)
  })
}

/** Records the policy breaches of every page of every context `browser` makes from now on. */
export function watchPolicyBreaches(browser: Browser): void {
  for (const context of browser.contexts()) watch(context)
  browser.on('context', watch)
}
