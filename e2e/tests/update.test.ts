// Signed updates end to end: an administrator publishes a release on the stand-in, the update test variant of the
// program (a temporary copy of it is the program file that the updater replaces) is offered it by the stand-in's
// HTTPS update server, installs it and starts the new version with its own arguments; a release signed by another
// key is refused and changes nothing. First through the seam as the page calls it, then through the page itself.
import { chmodSync, copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { launchBrowser } from '../support/browser'
import { startProgram, type RunningProgram } from '../support/program'
import { seamCall } from '../support/seam'
import { routeOf, signIn } from '../support/session'
import { createUser, DEFAULT_API_PORT, serviceToken, type TestUser } from '../support/standin'
import { otherKey, sign, updateBuild, updateBuildProblem, writeNewVersion } from '../support/updateBuild'
import { scaled } from '../support/testTime'

const buildProblem = updateBuildProblem()

const REFUSED = 'Signaturen er laget med en annen nøkkel enn den programmet stoler på.'

/** One test set-up: a temporary copy of the program, the new version's script, and where that script reports. */
class UpdateScene {
  readonly folder = mkdtempSync(path.join(tmpdir(), 'zelmo-update-e2e-'))
  readonly programFile = path.join(this.folder, 'zelmo-intern')
  readonly marker = path.join(this.folder, 'new-version-started')
  readonly installer = writeNewVersion(this.folder, '1.9.0', this.marker)
  readonly original: Buffer
  program!: RunningProgram

  constructor() {
    copyFileSync(updateBuild.program, this.programFile)
    chmodSync(this.programFile, 0o755)
    this.original = readFileSync(this.programFile)
  }

  async start(): Promise<void> {
    this.program = await startProgram([], {}, this.programFile)
  }

  /** The installer's signature by the build's key, or by a key the program does not trust. */
  signature(by: 'build' | 'other'): string {
    return sign(this.installer, by === 'build' ? updateBuild.secretKey : otherKey(this.folder))
  }

  exitCode(): Promise<number | null> {
    const child = this.program.process
    if (child.exitCode !== null) return Promise.resolve(child.exitCode)
    return new Promise((resolve) => child.once('exit', (code) => resolve(code)))
  }

  expectUnchanged(): void {
    expect(this.program.process.exitCode).toBeNull()
    expect(readFileSync(this.programFile).equals(this.original)).toBe(true)
    expect(existsSync(this.marker)).toBe(false)
  }

  /** The old process ended with 0, the program file is the new version, and it ran with the original arguments. */
  async expectInstalled(): Promise<void> {
    expect(await this.exitCode()).toBe(0)
    expect(readFileSync(this.programFile, 'utf8')).toBe(readFileSync(this.installer, 'utf8'))
    await expect.poll(() => existsSync(this.marker), { timeout: scaled(10_000) }).toBe(true)
    expect(readFileSync(this.marker, 'utf8').split('\n').filter(Boolean)).toEqual(['--serve', '--port', '0'])
  }

  async close(): Promise<void> {
    await this.program?.stop()
    rmSync(this.folder, { recursive: true, force: true })
  }
}

/** Publishes 1.9.0 with the installer and a signature file, as the release page sends it. */
async function publish(token: string, installer: string, signature: string): Promise<void> {
  const form = new FormData()
  for (const [name, value] of [
    ['app_key', 'zelmo-intern'],
    ['latest_version', '1.9.0'],
    ['minimum_version', ''],
    ['release_notes', 'Signert testversjon'],
    ['published_at', '2026-12-16T08:00'],
  ])
    form.append(name, value)
  form.append('installer', new Blob([readFileSync(installer)]), path.basename(installer))
  form.append('signature', new Blob([readFileSync(signature)]), `${path.basename(installer)}.sig`)
  const reply = await fetch(`http://127.0.0.1:${DEFAULT_API_PORT}/api/v3/app/version`, {
    method: 'PUT',
    headers: { Authorization: `Bearer ${token}` },
    body: form,
  })
  expect(((await reply.json()) as { success: boolean }).success).toBe(true)
}

let browser: Browser
let closeBrowser: () => Promise<void>
let admin: TestUser

beforeAll(async () => {
  if (buildProblem) throw new Error(buildProblem)
  admin = await createUser({ admin: true })
  ;({ browser, close: closeBrowser } = await launchBrowser())
})
afterAll(() => closeBrowser?.())

describe('update through the seam', () => {
  let scene: UpdateScene
  let page: Page

  beforeAll(async () => {
    scene = new UpdateScene()
    await scene.start()
    page = await (await browser.newContext()).newPage()
    await page.goto(scene.program.startUrl)
  })
  afterAll(() => scene?.close())

  it('refuses an installer signed by another key: the program keeps running and its file is unchanged', async () => {
    await publish(await serviceToken(admin), scene.installer, scene.signature('other'))
    const check = await seamCall(page, 'plugin:updater|check')
    expect(check.reply).toMatchObject({
      ok: true,
      value: { version: '1.9.0', currentVersion: '1.8.0', body: 'Signert testversjon' },
    })
    const install = await seamCall(page, 'plugin:updater|download_and_install')
    expect(install.reply).toEqual({ id: 1, ok: false, error: REFUSED })
    expect(install.events.map((e) => (e.payload as { event: string }).event)).toContain('Finished')
    scene.expectUnchanged()
  })

  it("installs an installer signed with the build's key and starts it with the original arguments", async () => {
    await publish(await serviceToken(admin), scene.installer, scene.signature('build'))
    expect((await seamCall(page, 'plugin:updater|check')).reply).toMatchObject({
      ok: true,
      value: { version: '1.9.0' },
    })
    const install = await seamCall(page, 'plugin:updater|download_and_install')
    const progress = install.events.filter((e) => e.event === 'updater-progress').map((e) => e.payload)
    expect(progress[0]).toEqual({ event: 'Started', data: { contentLength: readFileSync(scene.installer).length } })
    expect(progress.at(-1)).toEqual({ event: 'Finished', data: {} })
    await scene.expectInstalled()
  })
})

describe('update through the page', () => {
  let scene: UpdateScene
  let page: Page
  let signedIn = false

  let checksAnswered = 0

  /** Counts the page's own updater checks whose answer has come back over the seam. */
  function countUpdaterChecks(): void {
    const asked = new Set<number>()
    const parse = (payload: string | Buffer) => {
      try {
        return JSON.parse(String(payload)) as { id?: number; cmd?: string }
      } catch {
        return {}
      }
    }
    page.on('websocket', (socket) => {
      socket.on('framesent', ({ payload }) => {
        const message = parse(payload)
        if (message.cmd === 'plugin:updater|check' && typeof message.id === 'number') asked.add(message.id)
      })
      socket.on('framereceived', ({ payload }) => {
        const id = parse(payload).id
        if (typeof id === 'number' && asked.delete(id)) checksAnswered++
      })
    })
  }

  const status = () => page.getByTestId('version-status').first().textContent()
  const dialog = () => page.getByRole('dialog')

  async function publishOnReleasePage(signature: string): Promise<void> {
    if (!signedIn) {
      await expect.poll(() => routeOf(page), { timeout: scaled(15_000) }).toMatch(/^\/login/)
      await signIn(page, admin)
      signedIn = true
    }
    await page.evaluate(() => (location.hash = '#/admin/updates'))
    const version = page.getByLabel('Nyeste versjon')
    await version.waitFor({ timeout: scaled(15_000) })
    await version.fill('1.9.0')
    await page.getByTestId('installer-input').setInputFiles(scene.installer)
    await page.getByTestId('signature-input').setInputFiles(signature)
    await page.getByRole('button', { name: 'Publiser ny revisjon' }).click()
    await page.getByText('Versjonsinformasjonen og release-filene ble oppdatert.').waitFor({ timeout: scaled(15_000) })
  }

  async function offerOnMainPage(): Promise<void> {
    await page.evaluate(() => (location.hash = '#/'))
    const refresh = page.getByTitle('Kontroller versjon på nytt').first()
    await expect.poll(() => refresh.isEnabled(), { timeout: scaled(15_000) }).toBe(true)
    // The badge may still offer what an earlier check found; only a check answered after this refresh counts.
    const before = checksAnswered
    await refresh.click()
    await expect.poll(() => checksAnswered, { timeout: scaled(15_000) }).toBeGreaterThan(before)
    await expect.poll(status, { timeout: scaled(15_000) }).toBe('Versjon 1.9.0 tilgjengelig')
    await page.getByTitle('Vis versjonsinformasjon').first().click()
    await page.getByRole('button', { name: 'Oppdater til 1.9.0' }).click()
  }

  beforeAll(async () => {
    scene = new UpdateScene()
    await scene.start()
    page = await (await browser.newContext()).newPage()
    countUpdaterChecks()
    await page.goto(scene.program.startUrl)
  })
  afterAll(() => scene?.close())

  it('offers a release signed by another key, refuses to install it and keeps the program', async () => {
    await publishOnReleasePage(scene.signature('other'))
    await offerOnMainPage()
    await dialog()
      .getByText(REFUSED)
      .waitFor({ timeout: scaled(15_000) })
    expect(await status()).toBe('Oppdateringen feilet')
    scene.expectUnchanged()
    await dialog().getByRole('button', { name: 'Lukk', exact: true }).click()
  })

  it('publishes a signed release, offers it in the badge, installs it and starts the new version', async () => {
    await publishOnReleasePage(scene.signature('build'))
    await offerOnMainPage()
    await scene.expectInstalled()
  })
})
