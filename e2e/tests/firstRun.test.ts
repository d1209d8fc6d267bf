// What a new user meets first, with a stand-in of this file's own (a real process, restarted for real) that the
// browser reaches in place of the shared one: restarts keep the sign-in, a service that goes away is named in
// Norwegian, the version area of the program scripts/run starts reads "Oppdatert", and the profile and release
// pages fit narrow windows (screenshots in <build>/e2e-screenshots).
import { spawn, type ChildProcess } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { launchBrowser } from '../support/browser'
import { buildDir, projectRoot, startProgram, type RunningProgram } from '../support/program'
import { overflowing } from '../support/layout'
import { exceptionsAt } from '../support/layoutWalk'
import { routeOf, signIn } from '../support/session'
import { createUser, DEFAULT_AUTH_PORT } from '../support/standin'
import { updateBuildProblem } from '../support/updateBuild'
import { screenshot } from '../support/screenshot'
import { scaled } from '../support/testTime'

const SAMPLE_USER = { email: 'ola.nordmann@zelmo.no', password: 'zelmo-demo' }
const UNREACHABLE = 'Fikk ikke kontakt med tjenesten. Sjekk nettverkstilkoblingen, eller prøv igjen om litt.'
const localProgram = path.join(buildDir, 'zelmo-intern-local')

/** The stand-in as scripts/run starts it (main.ts, sample users, a data folder), on ports of its own. */
class PrivateStandin {
  authPort = 0
  apiPort = 0
  private child: ChildProcess | null = null

  constructor(private readonly dataDir: string) {}

  async start(): Promise<void> {
    const child = spawn(
      path.join(projectRoot, 'e2e/node_modules/.bin/tsx'),
      ['standin/main.ts', '--sample', '--data', this.dataDir],
      {
        cwd: path.join(projectRoot, 'e2e'),
        env: { ...process.env, ZELMO_STANDIN_AUTH_PORT: '0', ZELMO_STANDIN_API_PORT: '0' },
        stdio: ['ignore', 'pipe', 'pipe'],
      },
    )
    this.child = child
    let output = ''
    await new Promise<void>((resolve, reject) => {
      child.stderr!.on('data', (d) => (output += d.toString()))
      child.stdout!.on('data', (d) => {
        output += d.toString()
        const ports = /sign-in http:\/\/127\.0\.0\.1:(\d+)\/api, API http:\/\/127\.0\.0\.1:(\d+)\/api/.exec(output)
        if (ports) {
          ;[this.authPort, this.apiPort] = [Number(ports[1]), Number(ports[2])]
          resolve()
        }
      })
      child.once('exit', (code) => reject(new Error(`the stand-in ended with ${code}:\n${output}`)))
    })
  }

  stop(): Promise<void> {
    const child = this.child
    this.child = null
    if (!child || child.exitCode !== null) return Promise.resolve()
    return new Promise((resolve) => {
      child.once('exit', () => resolve())
      child.kill('SIGTERM')
    })
  }
}

/** Sends the page's service calls (built for the shared stand-in's ports) to `target` instead. */
async function routeServiceTo(context: BrowserContext, target: () => PrivateStandin): Promise<void> {
  await context.route(/^http:\/\/127\.0\.0\.1:(18500|18502)\//, (route) => {
    const url = new URL(route.request().url())
    url.port = String(url.port === String(DEFAULT_AUTH_PORT) ? target().authPort : target().apiPort)
    return route.continue({ url: url.toString() })
  })
}

const versionReplies = (page: Page) => {
  const statuses: number[] = []
  page.on('response', (response) => {
    if (new URL(response.url()).pathname.endsWith('/app/version/latest')) statuses.push(response.status())
  })
  return statuses
}

let browser: Browser
let closeBrowser: () => Promise<void>
let program: RunningProgram
let folder: string

beforeAll(async () => {
  folder = mkdtempSync(path.join(tmpdir(), 'zelmo-first-run-'))
  program = await startProgram()
  ;({ browser, close: closeBrowser } = await launchBrowser())
})
afterAll(async () => {
  await closeBrowser?.()
  await program?.stop()
  rmSync(folder, { recursive: true, force: true })
})

describe('restarts', () => {
  it.each([
    ['keeps everybody signed in with its data folder', true],
    ['without it signs everybody out (the test sees the difference)', false],
  ])(
    'a restarted stand-in %s',
    async (_, keepData) => {
      const dataDir = path.join(folder, `restart-${keepData}`)
      let standin = new PrivateStandin(dataDir)
      await standin.start()
      const context = await browser.newContext()
      try {
        await routeServiceTo(context, () => standin)
        const page = await context.newPage()
        const statuses = versionReplies(page)
        await page.goto(program.startUrl)
        await signIn(page, SAMPLE_USER)
        await page.evaluate(() => (location.hash = '#/profil'))
        await expect.poll(() => statuses.includes(200), { timeout: scaled(15_000) }).toBe(true)

        await standin.stop()
        if (!keepData) rmSync(dataDir, { recursive: true, force: true })
        standin = new PrivateStandin(dataDir)
        await standin.start()
        statuses.length = 0
        await page.reload()
        await expect.poll(() => statuses.length, { timeout: scaled(15_000) }).toBeGreaterThan(0)
        expect(statuses[0]).toBe(keepData ? 200 : 401)
        await expect.poll(() => routeOf(page), { timeout: scaled(15_000) }).toMatch(keepData ? /^\/profil/ : /^\/login/)
      } finally {
        await context.close()
        await standin.stop()
      }
    },
    scaled(180_000),
  )
})

describe('a service that cannot be reached', () => {
  it(
    'is named in Norwegian at sign-in and, for a signed-in user, until it is back',
    async () => {
      const standin = new PrivateStandin(path.join(folder, 'unreachable'))
      await standin.start()
      const context = await browser.newContext()
      try {
        await routeServiceTo(context, () => standin)
        const page = await context.newPage()
        await page.goto(program.startUrl)
        await signIn(page, SAMPLE_USER)
        const notice = page.getByTestId('service-notice')
        const refresh = page.getByTitle('Kontroller versjon på nytt').first()

        await standin.stop()
        await expect.poll(() => refresh.isEnabled(), { timeout: scaled(15_000) }).toBe(true)
        await refresh.click()
        await notice.waitFor({ timeout: scaled(15_000) })
        expect(await notice.textContent()).toContain(UNREACHABLE)

        await standin.start()
        await expect.poll(() => refresh.isEnabled(), { timeout: scaled(15_000) }).toBe(true)
        await refresh.click()
        await notice.waitFor({ state: 'detached', timeout: scaled(15_000) })

        await standin.stop()
        await page.evaluate(() => {
          localStorage.clear()
          location.hash = '#/login'
        })
        await page.reload()
        await page.locator('input[name="username"]').fill(SAMPLE_USER.email)
        await page.locator('input[name="password"]').fill(SAMPLE_USER.password)
        await page.locator('.login-view').getByRole('button', { name: 'Logg inn' }).click()
        await expect
          .poll(() => page.getByRole('alert').first().textContent(), { timeout: scaled(15_000) })
          .toBe(UNREACHABLE)
        expect(await page.locator('body').innerText()).not.toContain('Failed to fetch')
      } finally {
        await context.close()
        await standin.stop()
      }
    },
    scaled(180_000),
  )
})

describe('version area', () => {
  it.each([
    // "Oppdatert" on a stand-in of its own; the shared one may already offer a release another test published.
    [
      'the program scripts/run starts checks with the stand-in',
      localProgram,
      /current|outdated/,
      /^(Oppdatert|Versjon \d+\.\d+\.\d+ tilgjengelig)$/,
      null,
    ],
    [
      "the product, whose update server is not on this machine, keeps the failed check's reason in the dialog",
      null,
      /error/,
      /^Kunne ikke kontrollere oppdatering$/,
      /^Kunne ikke kontrollere om en nyere versjon finnes\. Årsak: .+/,
    ],
  ])(
    '%s',
    async (_, programFile, outcome, status, reason) => {
      if (programFile && updateBuildProblem()) throw new Error(updateBuildProblem()!)
      const own = programFile ? await startProgram([], {}, programFile) : program
      const context = await browser.newContext()
      try {
        const page = await context.newPage()
        await page.goto(own.startUrl)
        await signIn(page, await createUser())
        // The badge reads "Oppdatert" before its first check too: wait for the check's outcome.
        const badge = page.locator('.version-badge').first()
        await expect
          .poll(() => badge.getAttribute('class'), { timeout: scaled(60_000) })
          .toMatch(/current|error|outdated/)
        expect(await badge.getAttribute('class')).toMatch(outcome)
        expect(await page.getByTestId('version-status').first().textContent()).toMatch(status)
        await page.getByTitle('Vis versjonsinformasjon').first().click()
        const error = page.getByRole('dialog').locator('.version-error')
        if (reason) expect(await error.textContent()).toMatch(reason)
        else expect(await error.count()).toBe(0)
      } finally {
        await context.close()
        if (own !== program) await own.stop()
      }
    },
    scaled(120_000),
  )
})

describe('narrow windows', () => {
  it('fit the profile, menu and release pages at 500 to 850 px, without clipped or overflowing text', async () => {
    const context = await browser.newContext({ viewport: { width: 850, height: 900 } })
    try {
      const page = await context.newPage()
      await page.goto(program.startUrl)
      await signIn(page, await createUser({ admin: true }))
      const problems: string[] = []
      const pages = [
        ['#/profil', '.profile-view'],
        ['#/tools/', '.menu-grid-area'],
        ['#/admin', '.menu-grid-area'],
        ['#/admin/updates', '.admin-updates'],
      ] as const
      for (const [route, root] of pages) {
        await page.evaluate((hash) => (location.hash = hash), route)
        await page
          .locator(root)
          .first()
          .waitFor({ timeout: scaled(15_000) })
        for (const width of [500, 620, 650, 700, 760, 850]) {
          await page.setViewportSize({ width, height: 900 })
          await page.waitForTimeout(150)
          for (const problem of await overflowing(page, root, exceptionsAt(width)))
            problems.push(`${route} at ${width} px: ${problem}`)
          if ((route === '#/profil' && width === 500) || (route === '#/admin/updates' && width === 700)) {
            await screenshot(page, `${route.slice(2).replace('/', '-')}-${width}.png`)
          }
        }
      }
      expect(problems).toEqual([])
    } finally {
      await context.close()
    }
  })
})
