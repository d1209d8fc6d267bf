// noVNC in Chromium reaches a real VNC server through one bridge opened by the command body.
import { afterAll, beforeAll, expect, test } from 'vitest'
import os from 'node:os'
import path from 'node:path'
import type { Browser } from 'playwright-core'
import { launchBrowser } from '../support/browser'
import {
  desktopColour,
  openBridge,
  servePage,
  startVncServer,
  type PageServer,
  type VncServer,
} from '../support/vnc/fixtures'
import { scaled } from '../support/testTime'

/** What support/vnc/viewer.js puts on the page's window. */
type ViewerWindow = Window & { vncState: string; vncDisconnect: () => void }

let vnc: VncServer
let pages: PageServer
let browser: Browser
let closeBrowser: () => Promise<void>

beforeAll(async () => {
  vnc = await startVncServer()
  pages = await servePage()
  ;({ browser, close: closeBrowser } = await launchBrowser())
})

afterAll(async () => {
  await closeBrowser?.()
  await pages?.stop()
  await vnc?.stop()
})

test('noVNC shows the remote desktop through the bridge, and a viewer that leaves ends it quietly', async () => {
  const bridge = await openBridge(vnc.port)
  try {
    expect(bridge.url).toMatch(/^ws:\/\/127\.0\.0\.1:\d+\/[0-9a-f-]{36}$/)
    const page = await browser.newPage({ viewport: { width: 640, height: 480 } })
    const errors: string[] = []
    page.on('pageerror', (e) => errors.push(String(e)))
    await page.goto(`${pages.origin}/?url=${encodeURIComponent(bridge.url)}`)
    await expect
      .poll(() => page.evaluate(() => (window as unknown as ViewerWindow).vncState), { timeout: scaled(20_000) })
      .toBe('connected')

    // The desktop's background colour arrives in noVNC's canvas.
    const pixel = () =>
      page.evaluate(() => {
        const canvas = document.querySelector('#screen canvas') as HTMLCanvasElement
        return Array.from(canvas.getContext('2d')!.getImageData(10, 10, 1, 1).data.slice(0, 3))
      })
    await expect.poll(pixel, { timeout: scaled(15_000) }).toEqual(desktopColour)
    await page.waitForTimeout(1500) // let the clock window draw
    const shot = path.join(os.tmpdir(), 'zelmo-vnc-bridge.png')
    await page.screenshot({ path: shot })
    console.log('screenshot:', shot)

    await page.evaluate(() => (window as unknown as ViewerWindow).vncDisconnect())
    await expect.poll(() => page.evaluate(() => (window as unknown as ViewerWindow).vncState)).toBe('disconnected')
    await page.waitForTimeout(300)
    expect(bridge.output()).not.toContain('vnc-bridge-error')
    expect(errors).toEqual([])
    await page.close()
  } finally {
    await bridge.stop()
  }
})

test('the URL admits one viewer only: a second page finds the port closed', async () => {
  const bridge = await openBridge(vnc.port)
  try {
    const first = await browser.newPage()
    await first.goto(`${pages.origin}/?url=${encodeURIComponent(bridge.url)}`)
    await expect
      .poll(() => first.evaluate(() => (window as unknown as ViewerWindow).vncState), { timeout: scaled(20_000) })
      .toBe('connected')
    const second = await browser.newPage()
    await second.goto(`${pages.origin}/?url=${encodeURIComponent(bridge.url)}`)
    await expect
      .poll(() => second.evaluate(() => (window as unknown as ViewerWindow).vncState), { timeout: scaled(20_000) })
      .toBe('failed')
    expect(await first.evaluate(() => (window as unknown as ViewerWindow).vncState)).toBe('connected')
    await first.close()
    await second.close()
  } finally {
    await bridge.stop()
  }
})
