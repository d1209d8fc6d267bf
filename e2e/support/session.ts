// Sign-in helpers for tests that drive the page, and a watch that fails a test when the bearer token shows up
// anywhere but in requests to the service.
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { expect } from 'vitest'
import { createUser, SERVICE_ORIGINS, type TestUser } from './standin'

/** Current route of the hash router, percent escapes decoded ("/login?redirect=/kart"). */
export const routeOf = (page: Page) => decodeURIComponent(new URL(page.url()).hash.replace(/^#/, '')) || '/'

export async function fillSignIn(page: Page, user: TestUser): Promise<void> {
  await page.locator('input[name="username"]').fill(user.email)
  await page.locator('input[name="password"]').fill(user.password)
  await page.locator('.login-view').getByRole('button', { name: 'Logg inn' }).click()
}

/** Signs in on the sign-in page and waits until the page has moved on. */
export async function signIn(page: Page, user: TestUser): Promise<void> {
  await expect.poll(() => page.locator('input[name="username"]').isEnabled(), { timeout: 15_000 }).toBe(true)
  await fillSignIn(page, user)
  await expect.poll(() => routeOf(page), { timeout: 15_000 }).not.toMatch(/^\/login/)
}

/** A user (a new one unless given) signed in on the program's start address, in a window `width` pixels wide. */
export async function openSignedIn(
  browser: Browser,
  startUrl: string,
  width = 1400,
  user?: TestUser,
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ viewport: { width, height: 900 } })
  const page = await context.newPage()
  await page.goto(startUrl)
  await signIn(page, user ?? (await createUser()))
  return { context, page }
}

/** The title of the workspace tab in front, and that tab's page. */
export const activeTab = (page: Page) =>
  page.locator('[role="tab"][aria-selected="true"] .workspace-tab-title').textContent()
export const activePanel = (page: Page) => page.locator('[role="tabpanel"]:not([hidden])')
/** The titles of all workspace tabs, in the tab bar's order. */
export const tabTitles = (page: Page) => page.locator('[role="tab"] .workspace-tab-title').allTextContents()

export interface TokenWatch {
  /** Fails when a token issued to this page reached the console, the host's seam or another origin. */
  check(): void
}

export function watchTokens(page: Page): TokenWatch {
  const tokens = new Set<string>()
  const console: string[] = []
  const leaks: string[] = []
  const sentToOthers: string[] = []
  page.on('response', async (response) => {
    if (!response.url().endsWith('/api/login') || !response.ok()) return
    const body = (await response.json().catch(() => null)) as { token?: string } | null
    if (body?.token) tokens.add(body.token)
  })
  page.on('console', (message) => console.push(message.text()))
  page.on('request', (request) => {
    if (SERVICE_ORIGINS.includes(new URL(request.url()).origin)) return
    sentToOthers.push(`${request.url()} ${JSON.stringify(request.headers())} ${request.postData() ?? ''}`)
  })
  page.on('websocket', (socket) => socket.on('framesent', ({ payload }) => sentToOthers.push(String(payload))))
  return {
    check() {
      expect(tokens.size).toBeGreaterThan(0)
      for (const token of tokens) {
        for (const line of console) if (line.includes(token)) leaks.push(`console: ${line}`)
        for (const sent of sentToOthers) if (sent.includes(token)) leaks.push(`sent: ${sent}`)
      }
      expect(leaks).toEqual([])
    },
  }
}
