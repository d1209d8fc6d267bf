// Sign-in helpers for tests that drive the page, and a watch that fails a test when the bearer token shows up
// anywhere but in requests to the service.
import type { Browser, BrowserContext, BrowserContextOptions, Page } from 'playwright-core'
import { expect } from 'vitest'
import { createUser, SERVICE_ORIGINS, setShipSettings, type ShipSettings, type TestUser } from './standin'
import { scaled } from './testTime'

/** Current route of the hash router, percent escapes decoded ("/login?redirect=/kart"). */
export const routeOf = (page: Page) => decodeURIComponent(new URL(page.url()).hash.replace(/^#/, '')) || '/'

export async function fillSignIn(page: Page, user: TestUser): Promise<void> {
  await page.locator('input[name="username"]').fill(user.email)
  await page.locator('input[name="password"]').fill(user.password)
  await page.locator('.login-view').getByRole('button', { name: 'Logg inn' }).click()
}

/** Signs in on the sign-in page and waits until the page has moved on. */
export async function signIn(page: Page, user: TestUser): Promise<void> {
  await expect.poll(() => page.locator('input[name="username"]').isEnabled(), { timeout: scaled(15_000) }).toBe(true)
  await fillSignIn(page, user)
  await expect.poll(() => routeOf(page), { timeout: scaled(15_000) }).not.toMatch(/^\/login/)
}

export interface SignedInOptions {
  /** The user to sign in; a new one (an administrator with `admin`) unless given. */
  user?: TestUser
  admin?: boolean
  /** The window's size: 1400 × 900 unless given. */
  width?: number
  height?: number
  /** More for the browser context (downloads, …). */
  contextOptions?: BrowserContextOptions
  /** What the stand-in gives this user from the ship register and the dashboard's areas. */
  shipSettings?: ShipSettings
  /** Runs once the user exists, before the page opens: more of the stand-in's settings for this user. */
  prepare?: (user: TestUser) => Promise<unknown>
  /** Runs on the new page before it loads the program: a clock, routes, permissions, listeners. */
  beforeLoad?: (page: Page, context: BrowserContext) => Promise<unknown>
  /** The route to open once signed in ("/kart"); the caller waits for what it shows. */
  route?: string
}

export interface SignedIn {
  context: BrowserContext
  page: Page
  user: TestUser
  /** The page's uncaught errors, collected from before it loaded. */
  errors: string[]
}

/**
 * A user signed in on the program's start address, in a fresh browser context of its own. A number for `options`
 * is the window's width.
 */
export async function openSignedIn(
  browser: Browser,
  startUrl: string,
  options: SignedInOptions | number = {},
  user?: TestUser,
): Promise<SignedIn> {
  const opts: SignedInOptions = typeof options === 'number' ? { width: options, user } : options
  const signedInUser = opts.user ?? (await createUser({ admin: opts.admin }))
  if (opts.shipSettings) await setShipSettings(signedInUser.email, opts.shipSettings)
  await opts.prepare?.(signedInUser)
  const context = await browser.newContext({
    ...opts.contextOptions,
    viewport: { width: opts.width ?? 1400, height: opts.height ?? 900 },
  })
  const page = await context.newPage()
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(String(error)))
  await opts.beforeLoad?.(page, context)
  await page.goto(startUrl)
  await signIn(page, signedInUser)
  if (opts.route) await goTo(page, opts.route)
  return { context, page, user: signedInUser, errors }
}

/** Opens a route of the page ("/kart") through the hash router. */
export const goTo = (page: Page, route: string) => page.evaluate((hash) => (location.hash = hash), `#${route}`)

/** What the page's application holds of its router: the one call a test makes on it. */
interface MountedApp {
  __vue_app__?: { config: { globalProperties: { $router?: { push(to: string): Promise<unknown> } } } }
}

/**
 * Opens a route ("/kart") as the page's own links do, through its router, and returns once the navigation has
 * landed: a page whose code is still loading on a busy machine is in front by then, not the one before it.
 */
export async function openRoute(page: Page, route: string): Promise<void> {
  await page.evaluate(async (to) => {
    const router = (document.querySelector('#app') as MountedApp | null)?.__vue_app__?.config.globalProperties.$router
    if (!router) throw new Error('the page has no router')
    await router.push(to)
  }, route)
}

/**
 * Answers the next question the page asks (a confirm) with `answer`; the list it returns receives the question's
 * text once it was asked.
 */
export function answerNextQuestion(page: Page, answer: 'accept' | 'dismiss' = 'dismiss'): string[] {
  const questions: string[] = []
  page.once('dialog', (dialog) => {
    questions.push(dialog.message())
    void (answer === 'accept' ? dialog.accept() : dialog.dismiss())
  })
  return questions
}

/** The title of the workspace tab in front, and that tab's page. */
export const activeTab = (page: Page) =>
  page.locator('[role="tab"][aria-selected="true"] .workspace-tab-title').textContent()
export const activePanel = (page: Page) => page.locator('[role="tabpanel"]:not([hidden])')
/** The titles of all workspace tabs, in the tab bar's order. */
export const tabTitles = (page: Page) => page.locator('[role="tab"] .workspace-tab-title').allTextContents()

/**
 * Waits for a page that was just started to show the signed-in shell with its tabs (the shell restores the last tab
 * once it has mounted, overtaking a route set before). Fails naming the route and what the page shows instead.
 */
export async function shellShown(page: Page): Promise<void> {
  try {
    await expect.poll(() => tabTitles(page), { timeout: scaled(15_000) }).not.toEqual([])
  } catch (error) {
    const shown = (
      await page
        .locator('body')
        .innerText()
        .catch(() => '')
    )
      .replace(/\s+/g, ' ')
      .slice(0, 400)
    throw new Error(`no workspace tabs at ${routeOf(page)}; the page shows: ${shown}`, {
      cause: error,
    })
  }
}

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
