// A PDF from a blob address shown in a frame of the page, under the page's own content policy.
import { readFile } from 'node:fs/promises'
import { fileURLToPath } from 'node:url'
import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
const pdfFile = fileURLToPath(new URL('../../host/tests/window/ability_page/red_square.pdf', import.meta.url))

// The share of clearly red pixels in a PNG, counted in the page (no image library here).
async function redShare(page: Page, png: Buffer): Promise<number> {
  return page.evaluate(async (base64) => {
    const blob = await (await fetch(`data:image/png;base64,${base64}`)).blob()
    const bitmap = await createImageBitmap(blob)
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height)
    const context = canvas.getContext('2d')!
    context.drawImage(bitmap, 0, 0)
    const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height)
    let red = 0
    for (let i = 0; i < data.length; i += 4) if (data[i] > 200 && data[i + 1] < 60 && data[i + 2] < 60) red += 1
    return red / (data.length / 4)
  }, png.toString('base64'))
}

test('a PDF from a blob address shows in a frame', async () => {
  const page = await suite.browser.newPage({ viewport: { width: 1200, height: 800 } })
  const refused: string[] = []
  page.on('console', (message) => {
    if (message.text().includes('Content Security Policy')) refused.push(message.text())
  })
  await page.goto(suite.program.startUrl)
  await expect.poll(() => page.locator('#startup-screen').count(), { timeout: scaled(15_000) }).toBe(0)
  const bytes = [...(await readFile(pdfFile))]
  await page.evaluate(async (bytes) => {
    const frame = document.createElement('iframe')
    frame.style.cssText = 'position:fixed;left:0;top:0;width:500px;height:500px;border:0;z-index:100000'
    const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }))
    frame.src = URL.createObjectURL(new Blob([new Uint8Array(bytes)], { type: 'application/pdf' }))
    document.body.appendChild(frame)
    await loaded
  }, bytes)
  // The viewer draws the page a moment after the frame has loaded.
  await expect
    .poll(async () => redShare(page, await page.screenshot({ clip: { x: 0, y: 0, width: 500, height: 500 } })), {
      timeout: scaled(15_000),
    })
    .toBeGreaterThan(0.05)
  expect(refused).toEqual([])
})
