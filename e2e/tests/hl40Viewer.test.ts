// The HL40 page's 3D viewer in Chromium with software WebGL: the generated model drawn with its colours and labels
// (gzip-packed, served as application/gzip), an administrator's colouring, new annotation, edit and export (a
// download here, the save dialog and file write in the desktop shell, bytes checked), a non-administrator without
// tools who still drags a label, fullscreen by keyboard (Escape, the Tab trap, kept across a tab switch), and the
// failures: a model that cannot be fetched or arrives cut off (then "Prøv igjen") and no WebGL. Screenshots land in
// <build>/e2e-screenshots.
import { gzipSync } from 'node:zlib'
import { describe, expect, it } from 'vitest'
import type { BrowserContext, Locator, Page } from 'playwright-core'
import { credentialStore, installDesktopShell } from '../support/desktopShell'
import { overflowing } from '../support/layout'
import { useProgramAndBrowser } from '../support/suite'
import { screenshot } from '../support/screenshot'
import { hl40Model } from '../../web/generators/hl40-model.gen.mjs'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser([], {}, { webgl: true })
const ROUTE = '#/dokumenter/zelmo-produkter/winch/hl40-clutch'
const MODEL_URL = /\/assets\/ZELMO-10000004-l15dnwhM\.obj\.gz$/
const LOAD_TIMEOUT = scaled(120_000)
// The tests that need some model but not the served one get a light stand-in of the same groups and extents.
const LIGHT_MODEL = gzipSync(hl40Model({ detail: 0.15 }))
const lightModel = { status: 200, contentType: 'application/gzip', body: LIGHT_MODEL }
const serveLightModel = async (context: BrowserContext) => {
  await context.route(MODEL_URL, (route) => route.fulfill(lightModel))
}

const panel = (page: Page) => page.locator('.workspace-tab-page:not([hidden])')
const viewer = (page: Page) => page.locator('.model-viewer')
const button = (scope: Page | Locator, name: string | RegExp) => scope.getByRole('button', { name })

interface Opened {
  context: BrowserContext
  page: Page
  errors: string[]
}

async function openPage(
  options: { admin?: boolean; light?: boolean; setUp?: (context: BrowserContext, page: Page) => Promise<void> } = {},
): Promise<Opened> {
  const { context, page, errors } = await suite.openSignedIn({
    admin: options.admin ?? false,
    contextOptions: { acceptDownloads: true },
    beforeLoad: async (page, context) => {
      if (options.light) await serveLightModel(context)
      await options.setUp?.(context, page)
    },
  })
  await page.evaluate((hash) => (location.hash = hash), ROUTE)
  return { context, page, errors }
}

const modelShown = (page: Page) =>
  expect
    .poll(() => viewer(page).locator('.model-name').textContent(), { timeout: LOAD_TIMEOUT })
    .toBe('ZELMO-10000004.obj')

/** How many distinct colours (in steps of 16) a picture of the canvas holds: 1 for a blank one. */
async function canvasColours(page: Page): Promise<number> {
  const picture = await viewer(page).locator('canvas').screenshot()
  return page.evaluate(async (base64) => {
    const image = new Image()
    image.src = `data:image/png;base64,${base64}`
    await image.decode()
    const canvas = Object.assign(document.createElement('canvas'), { width: image.width, height: image.height })
    const context = canvas.getContext('2d')!
    context.drawImage(image, 0, 0)
    const data = context.getImageData(0, 0, image.width, image.height).data
    const seen = new Set<number>()
    for (let i = 0; i < data.length; i += 4)
      seen.add(((data[i]! >> 4) << 8) | ((data[i + 1]! >> 4) << 4) | (data[i + 2]! >> 4))
    return seen.size
  }, picture.toString('base64'))
}

/**
 * Clicks the model: the point nearest the canvas's centre (where the stand-in model always has a part) that no
 * label covers.
 */
async function clickModel(page: Page): Promise<void> {
  const box = (await viewer(page).locator('canvas').boundingBox())!
  const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 }
  const point = await page.evaluate((centre) => {
    for (let ring = 0; ring < 6; ring++)
      for (const [dx, dy] of [
        [0, 0],
        [1, 0],
        [-1, 0],
        [0, 1],
        [0, -1],
        [1, 1],
        [-1, -1],
        [1, -1],
        [-1, 1],
      ]) {
        const at = { x: centre.x + dx! * ring * 15, y: centre.y + dy! * ring * 15 }
        if (document.elementFromPoint(at.x, at.y) instanceof HTMLCanvasElement) return at
      }
    return centre
  }, centre)
  await page.mouse.click(point.x, point.y)
}

describe('HL40 3D viewer', () => {
  it(
    'shows the generated model with its colours and labels, served gzip-packed as application/gzip',
    async () => {
      const served: string[] = []
      const { context, page, errors } = await openPage({
        setUp: async (_, page) => {
          page.on('response', (response) => {
            if (MODEL_URL.test(response.url())) served.push(response.headers()['content-type'] ?? '')
          })
        },
      })
      await modelShown(page)
      expect(served).toEqual(['application/gzip'])
      expect(await panel(page).locator('.page-header-title').textContent()).toBe('HL40 med clutch')
      expect(await viewer(page).locator('canvas').getAttribute('aria-label')).toBe('Interaktiv 3D-modell av HL40')
      await expect.poll(() => viewer(page).locator('.model-annotation-label').count()).toBeGreaterThanOrEqual(5)
      expect(await viewer(page).locator('marker[id^="annotation-arrow-"]').count()).toBe(1)
      expect(await canvasColours(page)).toBeGreaterThan(20)
      // Every user sees the annotations and can hide them: the labels go, the count stays.
      await button(page, 'Skjul forklaringer (9)').click()
      expect(await viewer(page).locator('.model-annotation-label').count()).toBe(0)
      await button(page, 'Vis forklaringer (9)').click()
      for (const width of [1400, 500]) {
        await page.setViewportSize({ width, height: 900 })
        await page.waitForTimeout(400)
        await screenshot(page, `hl40-viewer-${width}.png`, { fullPage: true })
      }
      expect(errors).toEqual([])
      await context.close()
    },
    scaled(180_000),
  )

  it(
    'lets an administrator colour a part, add, edit and export an annotation (download and desktop shell)',
    async () => {
      const store = credentialStore()
      store.saveChoices = ['/home/user/farger.json', null]
      const { context, page, errors } = await openPage({ admin: true, light: true })
      await modelShown(page)
      const colours = page.getByRole('group', { name: 'Brukte farger' })
      const swatches = async () => (await colours.getByRole('button').allTextContents()).map((t) => t.trim())
      expect(await swatches()).toEqual(['#131B20', '#828587'])

      // Pick a part and colour it.
      await clickModel(page)
      await expect.poll(() => viewer(page).locator('.model-color-selection').textContent()).toMatch(/^Valgt del: \S/)
      await page.getByLabel('Velg farge for delen').fill('#ff3300')
      await button(page, 'Bruk farge').click()
      await expect.poll(swatches).toContain('#FF3300')
      expect(await page.getByRole('status').filter({ hasText: 'Fargen er endret' }).count()).toBe(1)

      // A new annotation where the model is clicked, then edited.
      await button(page, '+ Ny forklaring').click()
      expect(await page.getByText('Klikk på modellen der pilen skal peke.').count()).toBe(1)
      await clickModel(page)
      const text = page.getByLabel('Forklarende tekst')
      await expect.poll(() => text.inputValue()).toBe('Ny forklaring')
      // An empty text is refused in our words, not with the browser's own bubble.
      await text.fill('')
      await button(page, 'Bruk tekst og plassering').click()
      await expect
        .poll(() => page.getByRole('status').filter({ hasText: 'Skriv inn en forklarende tekst.' }).count())
        .toBe(1)
      await text.fill('  Testpunkt\nandre linje  ')
      await button(page, 'Bruk tekst og plassering').click()
      await expect.poll(() => viewer(page).locator('.model-annotation-label', { hasText: 'Testpunkt' }).count()).toBe(1)
      expect(await button(page, 'Skjul forklaringer (10)').count()).toBe(1)

      // Export outside the shell: a download of the file's exact text.
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        button(page, 'Eksporter farger og forklaringer').click(),
      ])
      expect(download.suggestedFilename()).toBe('ZELMO-10000004.colors.json')
      const exported = await readDownload(download.path())
      const file = JSON.parse(exported)
      expect(Object.keys(file)).toEqual(['version', 'modelId', 'colors', 'annotations'])
      expect(file.modelId).toBe('hl40-b8956903af48250a')
      const partId = Object.keys(file.colors).find((id) => file.colors[id] === '#ff3300')
      expect(partId).toMatch(/^part-\d+$/)
      expect(file.annotations).toHaveLength(10)
      expect(file.annotations[9]).toMatchObject({ text: 'Testpunkt\nandre linje', offset: [60, -80] })
      expect(exported.endsWith('}\n')).toBe(true)
      await expect.poll(() => page.getByText('Nedlasting startet.', { exact: false }).count()).toBe(1)
      await context.close()

      // The same in the desktop shell: the save dialog with its one filter, the write, then a cancelled dialog and
      // a failing write.
      // The export needs the colour file, not the model: no wait for it.
      const desktop = await openPage({ admin: true, light: true, setUp: (_, page) => installDesktopShell(page, store) })
      await button(desktop.page, 'Eksporter farger og forklaringer').click()
      await expect
        .poll(() => desktop.page.getByText('Farger og forklaringer er eksportert.', { exact: false }).count())
        .toBe(1)
      const dialog = store.calls.find((c) => c.cmd === 'plugin:dialog|save')!
      expect(dialog.args).toEqual({
        defaultPath: 'ZELMO-10000004.colors.json',
        filters: [{ name: 'Fargefil', extensions: ['json'] }],
      })
      const written = store.files.get('/home/user/farger.json')!.toString('utf8')
      expect(JSON.parse(written).annotations).toHaveLength(9)
      expect(written).toMatch(
        /^\{\n {2}"version": 1,\n {2}"modelId": "hl40-b8956903af48250a",\n {2}"colors": \{\n {4}"part-119"/,
      )
      await button(desktop.page, 'Eksporter farger og forklaringer').click()
      await desktop.page.waitForTimeout(300)
      expect(await desktop.page.locator('.model-color-status').count()).toBe(0)
      expect(await desktop.page.locator('.model-color-error').count()).toBe(0)
      store.saveChoices = ['/home/user/igjen.json']
      store.failing.add('plugin:fs|write_file')
      await button(desktop.page, 'Eksporter farger og forklaringer').click()
      await expect
        .poll(() => desktop.page.locator('.model-color-error').textContent())
        .toBe('failed to write file at path: /home/user/igjen.json')
      expect([...errors, ...desktop.errors]).toEqual([])
      await desktop.context.close()
    },
    scaled(300_000),
  )

  it(
    'gives a non-administrator no tools, selects nothing on a click, but lets the user drag a label',
    async () => {
      const { context, page, errors } = await openPage({ admin: false, light: true })
      await modelShown(page)
      await expect.poll(() => viewer(page).locator('.model-annotation-label').count()).toBeGreaterThan(0)
      for (const name of ['Eksporter farger og forklaringer', '+ Ny forklaring', 'Rediger'])
        expect(await button(page, name).count(), name).toBe(0)
      await clickModel(page)
      await page.waitForTimeout(300)
      expect(await viewer(page).locator('.model-color-selection').count()).toBe(0)

      const label = viewer(page).locator('.model-annotation-label').first()
      expect(await label.getAttribute('title')).toBe('Dra for å flytte teksten i din visning.')
      // Positions on the canvas: the status line that the drag brings moves the whole viewer down.
      const onCanvas = async () => {
        const [at, canvas] = [(await label.boundingBox())!, (await viewer(page).locator('canvas').boundingBox())!]
        return { x: at.x - canvas.x, y: at.y - canvas.y }
      }
      const start = await onCanvas()
      const before = (await label.boundingBox())!
      await page.mouse.move(before.x + 20, before.y + 10)
      await page.mouse.down()
      await page.mouse.move(before.x + 50, before.y + 30, { steps: 5 })
      await page.mouse.move(before.x + 60, before.y + 50, { steps: 5 })
      await page.mouse.up()
      const after = await onCanvas()
      expect([Math.round(after.x - start.x), Math.round(after.y - start.y)]).toEqual([40, 40])
      expect(await viewer(page).locator('.model-color-status').textContent()).toBe(
        'Tekstboksen er flyttet i din visning. Plasseringen tilbakestilles når siden åpnes på nytt.',
      )
      expect(errors).toEqual([])
      await context.close()
    },
    scaled(180_000),
  )

  it(
    'goes fullscreen by keyboard, traps Tab, keeps fullscreen across a tab switch and leaves on Escape',
    async () => {
      const { context, page, errors } = await openPage({ admin: true, light: true })
      await modelShown(page)
      const open = button(page, 'Åpne i fullskjerm ⛶')
      await open.focus()
      await page.keyboard.press('Enter')
      const dialog = page.getByRole('dialog', { name: '3D-modell i fullskjerm' })
      await expect.poll(() => dialog.isVisible()).toBe(true)
      expect(await dialog.evaluate((el) => el.parentElement === document.body)).toBe(true)
      expect(await page.evaluate(() => document.body.style.overflow)).toBe('hidden')
      const focused = () => page.evaluate(() => document.activeElement?.textContent?.trim() ?? '')
      await expect.poll(focused).toBe('Lukk fullskjerm ✕')
      // The toolbar comes first, above the colour and annotation panels, at any width.
      await page.setViewportSize({ width: 500, height: 900 })
      await page.waitForTimeout(300)
      await screenshot(page, 'hl40-viewer-fullscreen-500.png')
      const top = async (name: string) => (await button(page, name).boundingBox())!.y
      expect(await top('Lukk fullskjerm ✕')).toBeLessThan(60)
      expect(await top('Lukk fullskjerm ✕')).toBeLessThan(await top('Eksporter farger og forklaringer'))
      expect(await overflowing(page, '.model-viewer.is-expanded')).toEqual([])
      await page.setViewportSize({ width: 1400, height: 900 })

      // The Tab trap: from the first control backwards to the last, and from the last forwards to the first.
      const first = 'Lukk fullskjerm ✕'
      await button(page, first).focus()
      await page.keyboard.press('Shift+Tab')
      const last = await focused()
      expect(last).not.toBe(first)
      expect(
        await page.evaluate(() => document.querySelector('[role="dialog"]')!.contains(document.activeElement)),
      ).toBe(true)
      await page.keyboard.press('Tab')
      expect(await focused()).toBe(first)

      // Another tab in front hides the overlay; back again, it is there, still expanded.
      await page.keyboard.press('Control+Shift+Tab')
      await expect.poll(() => dialog.isVisible()).toBe(false)
      await page.keyboard.press('Control+Tab')
      await expect.poll(() => dialog.isVisible()).toBe(true)

      await button(page, 'Lukk fullskjerm ✕').focus()
      await page.keyboard.press('Escape')
      await expect.poll(() => dialog.count()).toBe(0)
      expect(await page.evaluate(() => document.body.style.overflow)).toBe('')
      expect(await open.evaluate((el) => el === document.activeElement)).toBe(true)
      expect(await open.locator('svg.sign-icon').count()).toBe(1)
      expect(errors).toEqual([])
      await context.close()
    },
    scaled(180_000),
  )

  it(
    'lets its scene go when its tab closes, from behind another tab or in front',
    async () => {
      const { context, page, errors } = await openPage({ light: true })
      const cdp = await context.newCDPSession(page)
      type Watched = Window & { viewerCanvas?: WeakRef<HTMLCanvasElement>; viewerContextLost?: boolean }
      const closings: [string, () => Promise<void>][] = [
        [
          'behind',
          async () => {
            await page.evaluate(() => (location.hash = '#/hjem'))
            await page.getByRole('button', { name: 'Lukk HL40 med clutch' }).click()
          },
        ],
        ['in front', () => page.keyboard.press('Control+w')],
      ]
      for (const [where, close] of closings) {
        if (where !== 'behind') await page.evaluate((hash) => (location.hash = hash), ROUTE)
        await modelShown(page)
        await page.evaluate(() => {
          const canvas = document.querySelector<HTMLCanvasElement>('.model-viewer canvas')!
          canvas.addEventListener('webglcontextlost', () => ((window as Watched).viewerContextLost = true))
          ;(window as Watched).viewerCanvas = new WeakRef(canvas)
          ;(window as Watched).viewerContextLost = false
        })
        await close()
        await expect.poll(() => page.locator('.model-viewer').count()).toBe(0)
        // Its context is given up at once; nothing holds its canvas (and with it the scene) once collected.
        await expect
          .poll(() => page.evaluate(() => (window as Watched).viewerContextLost), { message: where })
          .toBe(true)
        await expect
          .poll(
            async () => {
              await cdp.send('HeapProfiler.collectGarbage')
              return page.evaluate(() => (window as Watched).viewerCanvas!.deref() === undefined)
            },
            { message: where },
          )
          .toBe(true)
      }
      expect(errors).toEqual([])
      await context.close()
    },
    scaled(180_000),
  )

  it(
    'offers "Prøv igjen" when the model cannot be fetched or arrives cut off, and says so when WebGL is missing (worker or page)',
    async () => {
      // Refused, then cut off halfway (the packed stream ends early: the worker and the page both fail to unpack it),
      // then served.
      const answers = [
        { status: 404, body: '' },
        { ...lightModel, body: LIGHT_MODEL.subarray(0, LIGHT_MODEL.length >> 1) },
      ]
      const failing = await openPage({
        setUp: async (context) => {
          await context.route(MODEL_URL, (route) => route.fulfill(answers[0] ?? lightModel))
        },
      })
      const error = viewer(failing.page).locator('.model-error')
      for (const text of ['Kunne ikke hente modellfilen. Prøv igjen.', 'Kunne ikke hente modellen.']) {
        await expect.poll(() => error.textContent(), { timeout: scaled(30_000) }).toBe(text)
        // The button the text names is there with it, not only once the WebGL check has answered.
        expect(await button(failing.page, 'Prøv igjen').count(), text).toBe(1)
        expect(await viewer(failing.page).locator('.model-placeholder-title').textContent()).toBe('Utforsk HL40 i 3D')
        answers.shift()
        await button(failing.page, 'Prøv igjen').click()
      }
      await modelShown(failing.page)
      expect(await error.count()).toBe(0)
      expect(failing.errors).toEqual([])
      await failing.context.close()

      // WebGL is asked of a worker first (the page makes its own context after its answer), then of the page's own
      // canvas. The model's fetch (by the parse worker) starts at once either way; without WebGL the parse worker is
      // ended, with its request still on its way if it went out (its reply is held back here), and nothing of the model
      // is kept or shown, nor the colour file read.
      const cases = [
        { name: 'worker says no, page has none', workerSays: false, pageHas: false },
        { name: 'worker says yes, page has none', workerSays: true, pageHas: false },
        { name: 'worker says no, page has it', workerSays: false, pageHas: true },
      ]
      for (const { name, workerSays, pageHas } of cases) {
        const held: string[] = []
        const opened = await openPage({
          light: pageHas,
          setUp: async (context, page) => {
            if (!pageHas) await context.route(MODEL_URL, (route) => void held.push(route.request().url()))
            if (!workerSays)
              await context.route(/\/webglProbe\.worker-[^/]*\.js$/, (route) =>
                route.fulfill({ contentType: 'text/javascript', body: 'self.postMessage({ webgl: false })' }),
              )
            await page.addInitScript(() => {
              const ended: boolean[] = []
              Object.assign(window, { parseWorkersEnded: () => [...ended] })
              window.Worker = class extends window.Worker {
                constructor(url: string | URL, options?: WorkerOptions) {
                  super(url, options)
                  if (!String(url).includes('objParse')) return
                  const at = ended.push(false) - 1
                  const terminate = this.terminate.bind(this)
                  this.terminate = () => ((ended[at] = true), terminate())
                }
              }
            })
            if (!pageHas)
              await page.addInitScript(() => {
                const original = HTMLCanvasElement.prototype.getContext
                HTMLCanvasElement.prototype.getContext = function (
                  this: HTMLCanvasElement,
                  kind: string,
                  ...rest: unknown[]
                ) {
                  if (kind.startsWith('webgl')) return null
                  return (original as (...args: unknown[]) => RenderingContext | null).call(this, kind, ...rest)
                } as typeof original
              })
          },
        })
        if (pageHas) {
          await modelShown(opened.page)
        } else {
          await expect
            .poll(() => viewer(opened.page).locator('.model-error').textContent(), { timeout: scaled(30_000) })
            .toBe('3D-visningen kunne ikke startes. Kontroller at nettleseren støtter WebGL.')
          // The fetch that started with the page is stopped; nothing loads or shows.
          await expect
            .poll(() =>
              opened.page.evaluate(() => (window as unknown as { parseWorkersEnded(): boolean[] }).parseWorkersEnded()),
            )
            .toEqual([true])
          // Whether the request had left by then depends on how soon the page's canvas failed; it never got a reply.
          expect(held.length, name).toBeLessThanOrEqual(1)
          await expect
            .poll(() => viewer(opened.page).locator('.model-placeholder-title').textContent(), {
              timeout: scaled(30_000),
            })
            .toBe('Utforsk HL40 i 3D')
          expect(await button(opened.page, 'Prøv igjen').count(), name).toBe(0)
          expect(await viewer(opened.page).getByText('Leser fargefil …').count(), name).toBe(1)
          expect(await viewer(opened.page).locator('.model-name').textContent(), name).toBe('3D-modell')
        }
        expect(opened.errors, name).toEqual([])
        await opened.context.close()
      }
    },
    scaled(180_000),
  )
})

async function readDownload(file: Promise<string | null> | string | null): Promise<string> {
  const { readFile } = await import('node:fs/promises')
  const at = await file
  if (!at) throw new Error('the download has no file')
  return readFile(at, 'utf8')
}
