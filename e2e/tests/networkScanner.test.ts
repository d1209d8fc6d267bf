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

const suite = useProgramAndBrowser()
const LIVE = '192.168.250.10'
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

/** ICMP echo requests the test hosts have received so far. */
function echoCount(): number {
  const snmp = execFileSync('ip', ['netns', 'exec', hostsNamespace(), 'cat', '/proc/net/snmp'], { encoding: 'utf8' })
  const [names, values] = snmp.split('\n').filter((line) => line.startsWith('Icmp:'))
  const index = names!.split(/\s+/).indexOf('InEchos')
  return Number(values!.split(/\s+/)[index])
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
    await page.locator('.scanner-title').waitFor({ timeout: 15_000 })
    // The status filter starts on "Online".
    expect(await page.getByRole('button', { name: 'Online', exact: true }).getAttribute('aria-pressed')).toBe('true')
    await page.getByRole('button', { name: 'Alle', exact: true }).click()
    await expect.poll(() => text(cell(LIVE, 'status')), { timeout: 20_000 }).toBe('Online')
    await expect.poll(() => text(cell(ABSENT, 'status')), { timeout: 20_000 }).toBe('Ingen svar')
    expect(await text(cell(ABSENT, 'devices'))).toBe('Styremaskin CS3')
    expect(await text(cell('192.168.250.150', 'devices'))).toBe('Ikke definert')
    await expect.poll(() => text(cell(LIVE, 'ports')), { timeout: 20_000 }).toContain('502 Modbus TCP')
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
      .toMatch(/^192\.168\.250\.10:502 — Åpen · enheten svarer \(\d+ ms\)\.$/)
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
    await card.getByLabel('Prefikslengde').fill('24')
    await card.getByRole('button', { name: 'Lagre' }).click()
    await expect
      .poll(() => text(tool.locator('.tool-success')), { timeout: 20_000 })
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

  it('stops the monitor when its tab closes', async () => {
    // One round over the 265 targets takes several seconds (48 at a time, 1 s for each silent one).
    const before = echoCount()
    await expect.poll(echoCount, { timeout: 20_000, interval: 500 }).toBeGreaterThan(before)
    await page.getByRole('button', { name: 'Lukk Nettverksskanner' }).first().click()
    // The batch in flight when the stop arrives still ends (1 s a silent host); then the echoes stop for good. The
    // live hosts are pinged every second while the monitor runs, so 2 s without an echo means it has ended.
    let after = echoCount()
    await expect
      .poll(
        async () => {
          const last = after
          await page.waitForTimeout(2000)
          after = echoCount()
          return after === last
        },
        { timeout: 15_000, interval: 0 },
      )
      .toBe(true)
    await page.waitForTimeout(10_000)
    expect(echoCount()).toBe(after)
  })
})
