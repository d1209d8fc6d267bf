// The VNC viewer page with the program's real bridge, against a real Xvnc with a VNC password on a test host of
// the test network (192.168.250.11:5900): the login form, a wrong and a right password, the desktop in the
// client's canvas, "Koble fra", a refused port, and the session's end when the tab closes.
import { execFileSync } from 'node:child_process'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { createUser, type TestUser } from '../support/standin'
import { useProgramAndBrowser } from '../support/suite'
import { desktopColour, startVncServer, type VncServer } from '../support/vnc/fixtures'
import { screenshot } from '../support/screenshot'
import { hostsNamespace } from '../support/testNetwork'
import { LAYOUT_WIDTHS } from '../support/layoutWalk'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
const HMI = '192.168.250.11'
const PASSWORD = 'hmi-pass'

let vnc: VncServer
let user: TestUser
let context: BrowserContext

/** Established TCP connections at the VNC server's port, seen from the test host. */
function serverConnections(): number {
  const out = execFileSync(
    'ip',
    ['netns', 'exec', hostsNamespace(), 'ss', '-Htn', 'state', 'established', 'sport', '= :5900'],
    {
      encoding: 'utf8',
    },
  )
  return out.split('\n').filter((line) => line.trim() !== '').length
}

const status = (page: Page) => page.locator('.vnc-status').innerText()
const errorLine = (page: Page) => page.locator('.vnc-error').innerText()

/** The colour of one pixel of the client's canvas. */
const canvasPixel = (page: Page) =>
  page.evaluate(() => {
    const canvas = document.querySelector('.vnc-screen canvas') as HTMLCanvasElement | null
    if (!canvas || canvas.width === 0) return null
    return Array.from(canvas.getContext('2d')!.getImageData(10, 10, 1, 1).data.slice(0, 3))
  })

/** A signed-in page of its own (a fresh browser context) on the viewer. */
async function openViewer(): Promise<Page> {
  await context?.close()
  const opened = await suite.openSignedIn({ user, route: '/tools/vnc' })
  context = opened.context
  const page = opened.page
  await page.locator('.vnc-title').waitFor({ timeout: scaled(15_000) })
  return page
}

async function logIn(page: Page, password: string): Promise<void> {
  await page.getByRole('button', { name: /HMI CS1/ }).click()
  await page.locator('.vnc-login').waitFor({ timeout: scaled(20_000) })
  expect(await page.locator('.vnc-login .vnc-label').allInnerTexts()).toEqual(['VNC-passord'])
  await page.getByLabel('VNC-passord').fill(password)
  await page.getByRole('button', { name: 'Logg inn' }).click()
}

beforeAll(async () => {
  vnc = await startVncServer({
    namespace: hostsNamespace(),
    address: HMI,
    port: 5900,
    password: PASSWORD,
    geometry: '1024x640',
  })
  user = await createUser()
})

afterAll(async () => {
  await context?.close()
  await vnc?.stop()
})

describe('the VNC viewer page', () => {
  it('logs in to the HMI through the bridge, shows its desktop, and "Koble fra" ends the session', async () => {
    const page = await openViewer()
    const errors: string[] = []
    page.on('pageerror', (e) => errors.push(String(e)))
    expect(await page.getByLabel('Utstyrsprofil').inputValue()).toBe('NUV DNV')
    expect(await status(page)).toBe('Ikke tilkoblet')

    await logIn(page, 'feil-passord')
    await expect.poll(() => status(page), { timeout: scaled(20_000) }).toBe('Tilkobling feilet')
    expect(await errorLine(page)).toMatch(/^VNC-innlogging feilet/)

    await logIn(page, PASSWORD)
    await expect.poll(() => status(page), { timeout: scaled(20_000) }).toBe('Tilkoblet')
    await expect.poll(() => canvasPixel(page), { timeout: scaled(15_000) }).toEqual(desktopColour)
    expect(await page.locator('.vnc-connection-target').innerText()).toBe(`${HMI}:5900`)
    expect(await page.locator('.vnc-error').count()).toBe(0)
    expect(serverConnections()).toBe(1)
    await page.waitForTimeout(1200) // let the clock draw
    await screenshot(page, 'vnc-viewer-1400.png')
    await page.setViewportSize({ width: 500, height: 900 })
    await page.waitForTimeout(300)
    await screenshot(page, 'vnc-viewer-500.png', { fullPage: true })
    await page.setViewportSize({ width: 1400, height: 900 })

    await page.getByRole('button', { name: 'Koble fra' }).click()
    expect(await status(page)).toBe('Ikke tilkoblet')
    await expect.poll(serverConnections, { timeout: scaled(10_000) }).toBe(0)
    expect(errors).toEqual([])
    await page.close()
  })

  it('keeps the HMI display whole inside its card at every width the pages are laid out for', async () => {
    const page = await openViewer()
    /** How far the display runs below the bottom of its card, which clips it. */
    const cutOff = () =>
      page.evaluate(() => {
        const bottom = (sel: string) => document.querySelector(sel)!.getBoundingClientRect().bottom
        return Math.round(bottom('.vnc-display') - bottom('.vnc-viewer'))
      })
    for (const width of LAYOUT_WIDTHS) {
      await page.setViewportSize({ width, height: 900 })
      await expect.poll(cutOff, { message: `${width} px wide`, timeout: scaled(5_000) }).toBeLessThanOrEqual(1)
    }
    await page.close()
  })

  it('with the keyboard only: a port nobody listens on fails with a message, and a closed tab ends its session', async () => {
    const page = await openViewer()
    await page.getByLabel('IP-adresse').focus()
    await page.keyboard.press('ControlOrMeta+a')
    await page.keyboard.type('192.168.250.10')
    await page.keyboard.press('Tab')
    await page.keyboard.press('ControlOrMeta+a')
    await page.keyboard.type('5900')
    await page.keyboard.press('Enter')
    await expect.poll(() => status(page), { timeout: scaled(20_000) }).toBe('Tilkobling feilet')
    // The bridge's report or the client's broken connection, whichever came first.
    expect(await errorLine(page)).toMatch(/192\.168\.250\.10|VNC-forbindelsen ble brutt/)

    await logIn(page, PASSWORD)
    await expect.poll(() => status(page), { timeout: scaled(20_000) }).toBe('Tilkoblet')
    expect(serverConnections()).toBe(1)
    await page.close()
    await expect.poll(serverConnections, { timeout: scaled(10_000) }).toBe(0)
  })
})
