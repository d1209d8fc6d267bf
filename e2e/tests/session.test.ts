// Sign-in, the remembered sign-in, sign-out, a session the service ends, and the page-visit log, against the
// program in serve mode and the company-service stand-in.
import { describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { createUser, revokeSessions, visitsOf, type TestUser } from '../support/standin'
import { fillSignIn, routeOf, signIn, watchTokens, type TokenWatch } from '../support/session'
import { credentialStore, installDesktopShell, type FakeCredentialStore } from '../support/desktopShell'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

const emailField = (page: Page) => page.locator('input[name="username"]')
const passwordField = (page: Page) => page.locator('input[name="password"]')
const rememberBox = (page: Page) => page.getByRole('checkbox', { name: 'Husk innlogging på denne enheten' })
const loginView = (page: Page) => page.locator('.login-view')
const profileView = (page: Page) => page.locator('.profile-view')
const storedToken = (page: Page) => page.evaluate(() => localStorage.getItem('zelmo-auth-token'))

/** A fresh browser profile on the program's start address, watched for token leaks. */
async function openProgram(
  store?: FakeCredentialStore,
): Promise<{ context: BrowserContext; page: Page; watch: TokenWatch }> {
  const context = await suite.browser.newContext()
  const page = await context.newPage()
  if (store) await installDesktopShell(page, store)
  const watch = watchTokens(page)
  await page.goto(suite.program.startUrl)
  await expect.poll(() => routeOf(page), { timeout: scaled(15_000) }).toBe('/login?redirect=/')
  return { context, page, watch }
}

/** Opens the page again in the same profile, as a restarted program would. */
async function reopen(context: BrowserContext, old: Page, store?: FakeCredentialStore): Promise<Page> {
  const origin = new URL(old.url()).origin
  await old.close()
  const page = await context.newPage()
  if (store) await installDesktopShell(page, store)
  await page.goto(`${origin}/#/login`)
  await expect.poll(() => emailField(page).isEnabled(), { timeout: scaled(15_000) }).toBe(true)
  return page
}

async function signOutFromProfile(page: Page): Promise<void> {
  await page.evaluate(() => (location.hash = '#/profil'))
  await profileView(page).getByRole('button', { name: 'Logg ut' }).click()
  await expect.poll(() => routeOf(page)).toBe('/login')
  expect(await storedToken(page)).toBeNull()
}

describe('sign-in in serve mode', () => {
  it('signs in, keeps nothing remembered outside the desktop shell, and signs out', async () => {
    const user = await createUser()
    const { context, page, watch } = await openProgram()
    expect(await page.title()).toBe('Logg inn – ZELMO Intern')
    expect(await rememberBox(page).count()).toBe(0)
    await signIn(page, user)
    expect(routeOf(page)).toBe('/')
    expect(await storedToken(page)).toMatch(/^[\w-]+\.[\w-]+\.[\w-]+$/)

    await page.evaluate(() => (location.hash = '#/profil'))
    await expect.poll(() => profileView(page).getByText('Nettleserens passordbehandler styrer lagring').count()).toBe(1)
    expect(await profileView(page).getByRole('button', { name: 'Glem lagret innlogging' }).count()).toBe(0)
    await signOutFromProfile(page)

    const again = await reopen(context, page)
    expect([await emailField(again).inputValue(), await passwordField(again).inputValue()]).toEqual(['', ''])
    watch.check()
    await context.close()
  })

  it("a wrong password shows the service's message and keeps the fields", async () => {
    const user = await createUser()
    const { context, page } = await openProgram()
    await fillSignIn(page, { email: user.email, password: 'feil-passord' })
    await expect.poll(() => loginView(page).getByRole('alert').textContent()).toBe('Feil e-post eller passord.')
    expect(routeOf(page)).toBe('/login?redirect=/')
    expect(await passwordField(page).inputValue()).toBe('feil-passord')
    expect(await storedToken(page)).toBeNull()
    await context.close()
  })
})

describe('remembered sign-in in the desktop shell', () => {
  it('fills the form after a restart; signing in with the box unchecked forgets it', async () => {
    const user = await createUser()
    const store = credentialStore()
    const { context, page, watch } = await openProgram(store)
    expect(await rememberBox(page).isChecked()).toBe(true)
    await signIn(page, user)
    expect(store.calls.map((c) => c.cmd)).toEqual(['load_login_credentials', 'save_login_credentials'])
    expect(store.calls[1].args).toEqual({ credentials: { email: user.email, password: user.password } })
    await signOutFromProfile(page)

    const restarted = await reopen(context, page, store)
    expect([await emailField(restarted).inputValue(), await passwordField(restarted).inputValue()]).toEqual([
      user.email,
      user.password,
    ])
    await rememberBox(restarted).uncheck()
    await restarted.locator('.login-view').getByRole('button', { name: 'Logg inn' }).click()
    await expect.poll(() => routeOf(restarted)).toBe('/')
    expect(store.credentials).toBeNull()
    await signOutFromProfile(restarted)

    const third = await reopen(context, restarted, store)
    expect(await emailField(third).inputValue()).toBe('')
    expect(await rememberBox(third).isChecked()).toBe(true)
    watch.check()
    await context.close()
  })

  it('a store that fails: a status on load, the profile warning after sign-in, cleared by forgetting', async () => {
    const user = await createUser()
    const store = credentialStore()
    store.failing = new Set(['load_login_credentials', 'save_login_credentials'])
    const { context, page } = await openProgram(store)
    await expect
      .poll(() => loginView(page).getByRole('status').textContent())
      .toBe('Kunne ikke hente lagret innlogging. Skriv inn e-post og passord.')
    await signIn(page, user)
    expect(routeOf(page)).toBe('/profil')
    const warning = 'Du er innlogget, men lagret innlogging kunne ikke oppdateres.'
    await expect.poll(() => profileView(page).getByRole('alert').textContent()).toContain(warning)
    await profileView(page).getByRole('button', { name: 'Glem lagret innlogging' }).click()
    await expect
      .poll(() => profileView(page).getByRole('status').textContent())
      .toBe('Lagret e-post og passord er slettet fra appens legitimasjonslager.')
    expect(await page.getByText(warning).count()).toBe(0)
    expect(await storedToken(page)).not.toBeNull()
    await context.close()
  })
})

describe('a session the service no longer accepts', () => {
  it.each([
    ['revoked', {}, async (user: TestUser) => revokeSessions(user.email)],
    // The token outlives the sign-in and the first visit's record, which take longer on a busy machine.
    [
      'expired',
      { tokenLifetimeSeconds: Math.ceil(scaled(2000) / 1000) },
      () => new Promise<void>((r) => setTimeout(r, scaled(2500))),
    ],
  ])('a %s token signs out and the page comes back after signing in again', async (_label, options, endSession) => {
    const user = await createUser(options)
    const { context, page, watch } = await openProgram()
    await signIn(page, user)
    await expect.poll(async () => (await visitsOf(user.email)).length).toBe(1)
    await endSession(user)
    // Leaving the page ends its visit: the service refuses that call.
    await page.evaluate(() => (location.hash = '#/profil'))
    await expect.poll(() => routeOf(page), { timeout: scaled(10_000) }).toBe('/login?redirect=/profil')
    expect(await storedToken(page)).toBeNull()
    await signIn(page, user)
    expect(routeOf(page)).toBe('/profil')
    await expect.poll(() => profileView(page).getByRole('heading', { name: 'Min profil' }).count()).toBe(1)
    watch.check()
    await context.close()
  })
})

describe('page-visit log', () => {
  it('records the start and the end of each visit, also when the page is reloaded', async () => {
    const user = await createUser()
    const { context, page } = await openProgram()
    await signIn(page, user)
    await expect.poll(async () => (await visitsOf(user.email)).length).toBe(1)
    const [first] = await visitsOf(user.email)
    expect(first).toMatchObject({ pageType: 'dashboard', routeName: 'dashboard', routePath: '/', endedAt: null })

    // The profile page is not logged: its visit ends the one before and starts none.
    await page.evaluate(() => (location.hash = '#/profil'))
    await expect.poll(async () => (await visitsOf(user.email))[0].endedAt).not.toBeNull()
    // The page must have taken the new visit's id before the reload, or it has nothing to end on page hide.
    const started = page.waitForResponse((r) => r.url().endsWith('/start') && r.request().method() === 'POST')
    await page.evaluate(() => (location.hash = '#/'))
    await (await started).finished()
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)))
    await expect.poll(async () => (await visitsOf(user.email)).length).toBe(2)

    // Page hide ends the open visit with a keep-alive request; the reloaded page starts one in the same session.
    await page.reload()
    await expect.poll(async () => (await visitsOf(user.email)).length, { timeout: scaled(15_000) }).toBe(3)
    const visits = await visitsOf(user.email)
    await expect.poll(async () => (await visitsOf(user.email))[1].endedAt).not.toBeNull()
    expect(new Set(visits.map((v) => v.sessionId)).size).toBe(1)
    expect(visits[2].endedAt).toBeNull()
    await context.close()
  })
})
