// The network monitor page against the program's real ping monitor, host inspector, port check, adapter commands
// and PLC reader, inside the test network: a live and an absent device, an open port found by inspection and by
// the port test, the host's refusal of a public address, a static address set on a link the test adds, the host dialog's
// PLC variables, and the monitor's end when the tab closes.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Locator, Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { overflowing } from '../support/layout'
import { signIn } from '../support/session'
import { createUser } from '../support/standin'
import { startPlcResponder, type PlcResponder, type PlcTable } from '../support/plcResponder'
import { hostsNamespace } from '../support/testNetwork'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
// The autotune page's PLC address (192.168.250.10) is left to its own test, which may run beside this one.
const LIVE = '192.168.250.11'
const ABSENT = '192.168.250.99'
const DUMMY = 'zelmo-e2e0'

let context: BrowserContext
let page: Page
let listener: ChildProcess | undefined
let plc: PlcResponder | undefined

/** A TCP listener on LIVE:502 in the test hosts' namespace. */
async function listenOnModbusPort(): Promise<ChildProcess> {
  const script =
    "require('net').createServer((s) => s.destroy()).listen(502, process.argv[1], () => console.log('ready'))"
  const child = spawn('ip', ['netns', 'exec', hostsNamespace(), process.execPath, '-e', script, LIVE])
  await new Promise<void>((resolve, reject) => {
    child.stdout!.on('data', (d) => String(d).includes('ready') && resolve())
    child.once('exit', (code) => reject(new Error(`the port 502 listener ended with ${code}`)))
  })
  return child
}

/** The `ping` processes this file's program has running now. */
function pingChildren(): number {
  try {
    return execFileSync('pgrep', ['-c', '-x', '-P', String(suite.program.process.pid), 'ping'], { encoding: 'utf8' })
      .trim()
      .split('\n')
      .map(Number)[0]!
  } catch {
    return 0 // pgrep exits 1 when none matches
  }
}

async function restartPlc(table: PlcTable): Promise<void> {
  await plc?.stop()
  plc = await startPlcResponder(table, LIVE)
}

const row = (ip: string) => page.locator(`tr.host-row[data-ip="${ip}"]`)
const cell = (ip: string, name: string) => row(ip).locator(`.cell-${name}`)
const text = async (locator: Locator) => ((await locator.textContent()) ?? '').replace(/\s+/g, ' ').trim()

beforeAll(async () => {
  listener = await listenOnModbusPort()
  await restartPlc({
    variables: { 'Motor.Speed': { type: 'REAL', value: 12.5 }, Counter: { type: 'DINT', values: [1, 2, 3] } },
  })
  // A link of its own that only this test changes (a veth pair: this kernel may have no dummy driver).
  execFileSync('ip', ['link', 'add', DUMMY, 'type', 'veth', 'peer', 'name', `${DUMMY}p`])
  execFileSync('ip', ['link', 'set', DUMMY, 'up'])
  context = await suite.browser.newContext({ viewport: { width: 1400, height: 900 } })
  page = await context.newPage()
})

afterAll(async () => {
  await context?.close()
  listener?.kill()
  await plc?.stop()
  try {
    execFileSync('ip', ['link', 'del', DUMMY], { stdio: 'ignore' })
  } catch {
    // Never made: the set-up failed before it.
  }
})

describe('the network monitor page', () => {
  it('shows a live device online, an absent one without answer, and the open port with its service', async () => {
    await page.goto(suite.program.startUrl)
    await signIn(page, await createUser())
    await page.evaluate(() => (location.hash = '#/tools/network-scanner'))
    await page.locator('.scanner-title').waitFor({ timeout: scaled(15_000) })
    // The status filter starts on "Online".
    expect(await page.getByRole('button', { name: 'Online', exact: true }).getAttribute('aria-pressed')).toBe('true')
    await page.getByRole('button', { name: 'Alle', exact: true }).click()
    await expect.poll(() => text(cell(LIVE, 'status')), { timeout: scaled(20_000) }).toBe('Online')
    await expect.poll(() => text(cell(ABSENT, 'status')), { timeout: scaled(20_000) }).toBe('Ingen svar')
    expect(await text(cell(ABSENT, 'devices'))).toBe('Styremaskin CS3')
    expect(await text(cell('192.168.250.150', 'devices'))).toBe('Ikke definert')
    await expect.poll(() => text(cell(LIVE, 'ports')), { timeout: scaled(20_000) }).toContain('502 Modbus TCP')
    expect(await text(cell(LIVE, 'via'))).toBe('Ping')

    await page.getByPlaceholder('Søk etter IP, navn, port eller tjeneste...').fill('502')
    await expect
      .poll(() => page.locator('tr.host-row').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-ip'))))
      .toEqual([LIVE])
    await page.getByPlaceholder('Søk etter IP, navn, port eller tjeneste...').fill('')
    await page.getByLabel('System').selectOption('FQ Gammel')
    await expect.poll(() => page.locator('tr.host-row').count()).toBe(4)
    await page.getByLabel('System').selectOption('all')
  })

  it('tests a port: open on the live device, refused by the host for a public address', async () => {
    const tool = page.locator('.port-tool')
    await tool.getByLabel('IP-adresse').fill(LIVE)
    await tool.getByLabel('TCP-port').fill('502')
    await tool.getByRole('button', { name: 'Test port' }).click()
    await expect
      .poll(() => text(tool.locator('.port-result')))
      .toMatch(/^192\.168\.250\.11:502 — Åpen · enheten svarer \(\d+ ms\)\.$/)
    await tool.getByLabel('IP-adresse').fill('8.8.8.8')
    await tool.getByRole('button', { name: 'Test port' }).click()
    await expect
      .poll(() => text(tool.locator('.net-alert')))
      .toBe('Bruk en privat IPv4-adresse og en port fra 1 til 65535.')
  })

  it('sets a static address on a link of the test through the form', async () => {
    const tool = page.locator('.adapter-tool')
    await tool.getByLabel('Vis skjulte og gamle nettverkskort').check()
    const card = tool.locator('.adapter-card', { has: page.locator(`.adapter-name[title="${DUMMY}"]`) })
    await card.locator('.adapter-summary').click()
    await card.getByRole('button', { name: 'Endre IP' }).click()
    await card.getByLabel('Statisk IP').check()
    await card.getByLabel('IPv4-adresse').fill(' 10.77.0.5 ')
    // A prefix out of range is refused in our words, not with the browser's own bubble.
    await card.getByLabel('Prefikslengde').fill('40')
    await card.getByRole('button', { name: 'Lagre' }).click()
    await expect
      .poll(() => tool.getByRole('alert').allInnerTexts())
      .toContain('Oppgi en gyldig IPv4-adresse og prefikslengde fra 1 til 32.')
    await card.getByLabel('Prefikslengde').fill('24')
    await card.getByRole('button', { name: 'Lagre' }).click()
    await expect
      .poll(() => text(tool.locator('.tool-success')), { timeout: scaled(20_000) })
      .toBe(`IP-innstillingene for ${DUMMY} er oppdatert.`)
    await expect.poll(() => card.locator('.adapter-address').allTextContents()).toEqual(['10.77.0.5/24'])
    const [link] = JSON.parse(execFileSync('ip', ['-j', 'addr', 'show', 'dev', DUMMY], { encoding: 'utf8' }))
    expect(link.addr_info.filter((a: { family: string }) => a.family === 'inet')).toMatchObject([
      { local: '10.77.0.5', prefixlen: 24 },
    ])
  })

  it('reads PLC variables in the host dialog, keeps an old value, and stops automatic reading when all fail', async () => {
    await page.getByRole('button', { name: `Vis detaljer og PLC-variabler for ${LIVE}`, exact: true }).click()
    const dialog = page.locator('dialog.host-dialog')
    await expect.poll(() => text(dialog.locator('.facts dd').first())).toBe('Online')
    for (const name of ['Motor.Speed', 'Counter']) {
      await dialog.getByLabel('Variabelnavn').fill(name)
      await dialog.getByLabel('Variabelnavn').press('Enter')
    }
    await dialog.getByRole('button', { name: 'Les verdier' }).click()
    const variable = (name: string) => dialog.locator(`tr[data-variable="${name}"] td`).allTextContents()
    const cells = async (name: string) => (await variable(name)).map((t) => t.replace(/\s+/g, ' ').trim())
    await expect.poll(async () => (await cells('Motor.Speed')).slice(0, 3)).toEqual(['Motor.Speed', 'REAL', '12.5'])
    expect((await cells('Counter')).slice(1, 3)).toEqual(['DINT', '1'])
    expect((await cells('Counter'))[4]).toBe('Lest')

    await restartPlc({ variables: { Counter: { type: 'DINT', value: 9 } } })
    await dialog.getByRole('button', { name: 'Les verdier' }).click()
    await expect.poll(async () => (await cells('Motor.Speed'))[4]).toMatch(/^Forrige verdi · .+/)
    expect((await cells('Motor.Speed')).slice(1, 3)).toEqual(['REAL', '12.5'])
    expect((await cells('Counter'))[2]).toBe('9')

    await restartPlc({ variables: {} })
    await dialog.getByRole('button', { name: 'Start automatisk lesing' }).click()
    await expect
      .poll(() => text(dialog.locator('.net-alert')))
      .toBe('Ingen variabler kunne leses. Automatisk lesing er stoppet. Se feilen ved hver variabel.')
    expect(await dialog.getByRole('button', { name: 'Start automatisk lesing' }).isEnabled()).toBe(true)
    const reads = plc!.reads().length
    await page.waitForTimeout(3000)
    expect(plc!.reads().length).toBe(reads)
    // At 500 px each variable is a block of labelled lines: nothing runs together or breaks inside a word.
    await page.setViewportSize({ width: 500, height: 900 })
    await page.waitForTimeout(150)
    expect(await overflowing(page, 'dialog.host-dialog')).toEqual([])
    await page.setViewportSize({ width: 1400, height: 900 })
    await dialog.getByRole('button', { name: 'Lukk' }).click()
    await expect.poll(() => dialog.count()).toBe(0)
  })

  it(
    'stops the monitor when its tab closes',
    async () => {
      // Other files' programs may ping the same test hosts meanwhile, so the test watches this program's own probes:
      // while the monitor runs, a batch of `ping` children is under way almost all the time (the silent hosts take
      // their full second each, and the next batch follows at once).
      await expect.poll(pingChildren, { timeout: scaled(20_000), interval: 100 }).toBeGreaterThan(0)
      await page.getByRole('button', { name: 'Lukk Nettverksskanner' }).first().click()
      await expect.poll(() => page.getByRole('tab', { name: /Nettverksskanner/ }).count()).toBe(0)
      // The batch in flight when the stop arrives still ends; then no probe starts again.
      await expect
        .poll(
          async () => {
            for (let i = 0; i < 10; i++) {
              if (pingChildren() > 0) return false
              await page.waitForTimeout(200)
            }
            return true
          },
          { timeout: scaled(30_000), interval: 0 },
        )
        .toBe(true)
      for (let i = 0; i < 40; i++) {
        expect(pingChildren()).toBe(0)
        await page.waitForTimeout(250)
      }
    },
    scaled(90_000),
  )
})
