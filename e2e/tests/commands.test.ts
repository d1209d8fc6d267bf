// Host commands called from the page in Chromium through the real serve-mode transport: the same WebSocket the
// page's seam uses, opened from the page's own origin with the launch key the page keeps as its first message.
import { afterAll, beforeAll, expect, test } from 'vitest'
import { mkdtempSync, existsSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { launchBrowser } from '../support/browser'
import { startProgram, type RunningProgram } from '../support/program'
import { openSeamSession, seamExchange, type SeamReply } from '../support/seam'

let program: RunningProgram
let browser: Browser
let closeBrowser: () => Promise<void>
let page: Page
const dataHome = mkdtempSync(path.join(tmpdir(), 'zelmo-e2e-data-'))

beforeAll(async () => {
  program = await startProgram([], {
    XDG_DATA_HOME: dataHome,
    // No Secret Service answers here: the sign-in commands must fail with their own texts, nothing else.
    DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/zelmo-e2e-bus',
  })
  ;({ browser, close: closeBrowser } = await launchBrowser())
  page = await browser.newPage()
  await page.goto(program.startUrl)
})

afterAll(async () => {
  await closeBrowser?.()
  await program?.stop()
  rmSync(dataHome, { recursive: true, force: true })
})

/** Sends the calls over one fresh seam socket and resolves with their replies in the order they arrived. */
async function send(calls: { cmd: string; args?: unknown }[]): Promise<SeamReply[]> {
  const { replies } = await seamExchange(page, calls)
  if (replies.length < calls.length) throw new Error('the seam socket closed before every reply')
  return replies
}

async function call(cmd: string, args?: unknown): Promise<SeamReply> {
  return (await send([{ cmd, args }]))[0]
}

test('names are matched exactly and an unknown one is named in the refusal', async () => {
  for (const name of ['Check_network_port', 'check_network_port ', 'check']) {
    expect(await call(name, { ip: '127.0.0.1', port: 1 })).toEqual({
      id: 1,
      ok: false,
      error: `Kommandoen ${name} finnes ikke.`,
    })
  }
})

test('arguments are refused before the body runs, naming the first failing key', async () => {
  const replies = await send([
    { cmd: 'check_network_port', args: { ip: '127.0.0.1', port: 70000 } },
    { cmd: 'check_network_port', args: {} },
    { cmd: 'read_omron_variables', args: { ip: '10.0.0.1', names: ['A'], timeoutMs: '5000' } },
    { cmd: 'stop_network_monitor', args: { anything: 1 } },
  ])
  const byId = new Map(replies.map((r) => [r.id, r]))
  expect(byId.get(1)).toEqual({
    id: 1,
    ok: false,
    error:
      'Ugyldig argument «port» for kommandoen check_network_port: fant tallet 70000, ventet et heltall fra 0 til 65535.',
  })
  expect(byId.get(2)?.error).toBe('Ugyldig argument «ip» for kommandoen check_network_port: nøkkelen mangler.')
  expect(byId.get(3)?.error).toMatch(/^Ugyldig argument «timeoutMs» for kommandoen read_omron_variables: /)
  expect(byId.get(4)).toEqual({ id: 4, ok: true, value: null })
})

test('without a Secret Service the sign-in commands answer their own failure texts', async () => {
  expect(await call('load_login_credentials')).toMatchObject({
    ok: false,
    error: 'Kunne ikke hente lagret innlogging.',
  })
  expect(await call('save_login_credentials', { credentials: ['a@zelmo.no', 'pw'] })).toMatchObject({
    ok: false,
    error: 'Kunne ikke lagre innlogging i legitimasjonslageret.',
  })
  expect(await call('stop_network_monitor')).toMatchObject({ ok: true, value: null })
})

test('the ship cache database is created at the first load and migrated', async () => {
  const file = path.join(dataHome, 'com.fennrik.zelmo-intern-v1', 'zelmo-intern.db')
  expect(existsSync(file)).toBe(false)
  // One page's session: each page opens its own connection to the database.
  const seam = await openSeamSession(page)
  expect(await seam.call('plugin:sql|load', { db: 'sqlite:zelmo-intern.db' })).toEqual({
    ok: true,
    value: 'sqlite:zelmo-intern.db',
  })
  expect(existsSync(file)).toBe(true)
  expect(
    (
      await seam.call('plugin:sql|execute', {
        db: 'sqlite:zelmo-intern.db',
        query: 'PRAGMA journal_mode = WAL',
        values: [],
      })
    ).ok,
  ).toBe(true)
  expect(
    await seam.call('plugin:sql|select', {
      db: 'sqlite:zelmo-intern.db',
      query: "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE $1 ORDER BY name",
      values: ['s%'],
    }),
  ).toEqual({
    ok: true,
    value: [{ name: 'ship_general_cache' }, { name: 'ship_position_cache' }, { name: 'sync_metadata' }],
  })
})
