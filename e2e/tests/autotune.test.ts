// The regulator autotune page against the program in serve mode and the stand-in: the demo drawn as three charts,
// the analysis image prepared, saved (a 2000 × 2440 PNG) and sent, the proposals in the regulator tables, refused
// answers and pictures; and, with the stand-in PLC of the test network, a real recording: the header figures and
// P(X) as the PLC has them, curves that grow, an unknown variable's error in the hover text, and read errors while
// recording goes on after the PLC goes away. Screenshots at a wide and a narrow window go to <build>/e2e-screenshots.
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { analysesOf, scriptNextAnalysis, type TestUser } from '../support/standin'
import { startPlcResponder, type PlcResponder, type PlcVariable } from '../support/plcResponder'
import { overflowing } from '../support/layout'
import { screenshot, screenshotDir } from '../support/screenshot'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
const contexts: BrowserContext[] = []

afterAll(async () => {
  for (const context of contexts) await context.close()
})

async function openAutotune(width = 1400): Promise<{ page: Page; user: TestUser }> {
  const { context, page, user } = await suite.openSignedIn({
    width,
    height: 1000,
    contextOptions: { acceptDownloads: true },
    route: '/tools/fq-autotune',
  })
  contexts.push(context)
  await page.getByRole('heading', { name: 'FQ Autotune' }).waitFor({ timeout: scaled(15_000) })
  return { page, user }
}

const badge = (page: Page) => page.getByTestId('fq-badge')
const valueCell = (page: Page, key: string) => page.locator(`tr[data-key="${key}"] td.fq-value`)
const proposalCell = (page: Page, key: string) => page.locator(`tr[data-key="${key}"] td.fq-proposal`)
const figure = (page: Page, axis: number, name: string) =>
  page.locator('.fq-chart').nth(axis).locator(`[data-figure="${name}"]`)
const errorLine = (page: Page) => page.locator('.fq-line-error')
const pathLengths = (page: Page) =>
  page
    .locator('.fq-chart path[data-curve]')
    .evaluateAll((paths) => paths.map((p) => (p.getAttribute('d') ?? '').length))
const text = async (page: Page, selector: string) => ((await page.locator(selector).textContent()) ?? '').trim()

function pngSize(bytes: Buffer): [number, number] {
  expect(bytes.subarray(1, 4).toString('latin1')).toBe('PNG')
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)]
}

describe('the autotune page with the demo', () => {
  it(
    'draws the demo, prepares, saves and sends the analysis, and shows the proposals',
    async () => {
      const { page, user } = await openAutotune()
      await expect.poll(() => badge(page).textContent()).toBe('IKKE TILKOBLET')
      expect(await page.locator('.fq-waiting').count()).toBe(3)

      await page.getByRole('button', { name: 'Vis demo' }).click()
      await expect.poll(() => badge(page).textContent()).toBe('DEMO · SIMULERTE DATA')
      expect(await text(page, '.fq-line-info')).toBe(
        'Demo: småbåt med raske utslag, urolig Y-respons og spisser i Z-fart.',
      )
      const lengths = await pathLengths(page)
      expect(lengths).toHaveLength(15)
      expect(lengths.every((n) => n > 1000)).toBe(true)
      expect(await page.locator('.fq-waiting').count()).toBe(0)
      expect((await valueCell(page, 'PD.X.P').textContent())?.trim()).toBe('−0,2')
      expect(await valueCell(page, 'PD.X.P').getAttribute('title')).toBe('FQ_PD_X_P_HMI')
      expect(await page.getByRole('button', { name: 'Fortsett opptak' }).isDisabled()).toBe(true)

      // A legend button hides its curve in all three charts; the window buttons change the span.
      await page.getByRole('button', { name: 'Wind' }).click()
      expect(await page.locator('.fq-chart path[data-curve="wind"]').count()).toBe(0)
      await page.getByRole('button', { name: 'Wind' }).click()
      await page.getByRole('button', { name: '10 min' }).click()
      expect(await text(page, '.fq-source')).toBe('Programkurver · 10 min')

      // The readout snaps to the window's first sample over the left margin.
      const plot = page.locator('.fq-plot').first()
      const box = (await plot.boundingBox())!
      await page.mouse.move(box.x + 2, box.y + box.height / 2)
      await page.locator('.fq-readout').waitFor()
      expect(await page.locator('.fq-readout [data-readout]').count()).toBe(5)
      await page.mouse.move(box.x + box.width / 2, box.y - 40)
      expect(await page.locator('.fq-readout').count()).toBe(0)

      await page.getByRole('textbox', { name: 'Kommentar til analysen' }).fill('Se på Y etter sprangene.')
      await page.getByRole('button', { name: 'Klargjør analyse' }).click()
      const preview = page.getByRole('dialog', { name: 'Analysebilde' })
      await preview.waitFor()
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        preview.getByRole('button', { name: 'Lagre bilde' }).click(),
      ])
      expect(download.suggestedFilename()).toBe('fq-autotune.png')
      expect(pngSize(readFileSync((await download.path())!))).toEqual([2000, 2440])
      await expect.poll(() => text(page, '.fq-line-info')).toBe('Analysebildet er lagret.')
      await screenshot(page, 'autotune-preview-1400.png')

      await preview.getByRole('button', { name: 'Send til analyse' }).click()
      await expect
        .poll(() => proposalCell(page, 'PD.X.P').textContent(), { timeout: scaled(15_000) })
        .toContain('−0,25')
      expect(await proposalCell(page, 'PD.X.P').getAttribute('title')).toBe('Raskere retur etter utslag i X.')
      expect(await proposalCell(page, 'PD.X.P').textContent()).not.toContain('Usikkert')
      expect(await proposalCell(page, 'PD.Y.D').textContent()).toContain('Usikkert')
      expect(await proposalCell(page, 'PI.Y.P').textContent()).toContain('Usikkert')
      expect((await proposalCell(page, 'PI.X.P').textContent())?.trim()).toBe('—')
      expect(await proposalCell(page, 'PI.X.P').getAttribute('title')).toBe('Venter på analyse')
      const comment = await text(page, '.fq-result-text')
      expect(comment.endsWith('…')).toBe(true)
      expect(comment.slice(0, -1).split(' ')).toHaveLength(100)
      const [sent] = await analysesOf(user.email)
      expect(sent).toMatchObject({ filename: 'autotune.png', type: 'png', size: [2000, 2440] })
      expect(sent.comment).toBe('Se på Y etter sprangene.')

      await screenshot(page, 'autotune-demo-1400.png', { fullPage: true })
      expect(await overflowing(page, '.fq-page')).toEqual([])
      await page.setViewportSize({ width: 500, height: 1000 })
      await page.waitForTimeout(200)
      await screenshot(page, 'autotune-demo-500.png', { fullPage: true })
      expect(await overflowing(page, '.fq-page')).toEqual([])
      // Each chart, now narrower than 520 px, still shows its seven time labels, none over another.
      const labelClashes = await page.evaluate(() =>
        Array.from(document.querySelectorAll('.fq-plot')).map((plot) => {
          const boxes = Array.from(plot.querySelectorAll('.fq-time-label'))
            .filter((label) => label.getClientRects().length > 0)
            .map((label) => label.getBoundingClientRect())
          const clashes = boxes.filter((a, i) =>
            boxes.some((b, j) => j > i && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom),
          )
          return { shown: boxes.length, clashes: clashes.length, narrow: plot.getBoundingClientRect().width < 520 }
        }),
      )
      expect(labelClashes).toEqual(labelClashes.map(() => ({ shown: 7, clashes: 0, narrow: true })))
    },
    scaled(120_000),
  )

  it(
    'shows refused answers on the error line and keeps the previous result',
    async () => {
      const { page, user } = await openAutotune()
      await page.getByRole('button', { name: 'Vis demo' }).click()
      const send = async () => {
        await page.getByRole('button', { name: 'Klargjør analyse' }).click()
        await page
          .getByRole('dialog', { name: 'Analysebilde' })
          .getByRole('button', { name: 'Send til analyse' })
          .click()
      }
      await scriptNextAnalysis(user.email, { body: { comment: 'Bare svar.', suggestions: [] } })
      await send()
      await expect.poll(() => text(page, '.fq-result')).toContain('Bare svar.')
      expect(await text(page, '.fq-result')).toContain('Ingen tallforslag ble returnert. Se begrunnelsen i analysen.')

      const cases: [unknown, string][] = [
        [{ success: false, message: 'Analysetjenesten er opptatt.' }, 'Error: Analysetjenesten er opptatt.'],
        [
          {
            success: true,
            data: { comment: 'x', suggestions: [{ key: 'PD.W.P', current: 0, proposed: 1, reason: 'r' }] },
          },
          'Error: Analysen inneholder et ugyldig regulatorforslag.',
        ],
        [
          { recordingId: 'en-annen', comment: 'x', suggestions: [] },
          'Error: Analysesvaret har ugyldig format eller tilhører et annet opptak.',
        ],
      ]
      for (const [body, shown] of cases) {
        await scriptNextAnalysis(user.email, { body })
        await send()
        await expect.poll(() => errorLine(page).textContent()).toBe(shown)
        expect(await text(page, '.fq-result-text')).toBe('Bare svar.')
      }

      // While the answer is on its way the section says so.
      await scriptNextAnalysis(user.email, { body: { comment: 'For sent.', suggestions: [] }, delayMs: scaled(3000) })
      await send()
      await page.getByText('Analyserer og tenker…').waitFor()
      expect(await page.locator('.fq-result').getAttribute('aria-busy')).toBe('true')
      await expect.poll(() => text(page, '.fq-result-text'), { timeout: scaled(5000) }).toBe('For sent.')

      // Pictures the page does not take.
      const input = page.locator('input[type="file"]')
      await input.setInputFiles({ name: 'bilde.gif', mimeType: 'image/gif', buffer: Buffer.from('GIF89a') })
      await expect.poll(() => errorLine(page).textContent()).toBe('Velg PNG, JPEG eller WebP på maks. 10 MB.')
      const big = path.join(mkdtempSync(path.join(tmpdir(), 'zelmo-autotune-')), 'stor.png')
      writeFileSync(big, Buffer.alloc(12 * 1024 * 1024))
      await input.setInputFiles(big)
      await expect.poll(() => errorLine(page).textContent()).toBe('Velg PNG, JPEG eller WebP på maks. 10 MB.')
      expect(await page.getByRole('img', { name: 'Vedlagt skjermbilde' }).count()).toBe(0)
    },
    scaled(120_000),
  )

  it(
    'sends an attached picture instead of the curves, and is usable by keyboard',
    async () => {
      const { page, user } = await openAutotune()
      const png = readFileSync(path.join(screenshotDir, 'autotune-preview-1400.png'))
      await page.locator('input[type="file"]').setInputFiles({ name: 'skjerm.png', mimeType: 'image/png', buffer: png })
      await page.getByRole('img', { name: 'Vedlagt skjermbilde' }).waitFor()
      expect(await text(page, '.fq-source')).toBe('Skjermbilde')
      expect(await page.getByRole('checkbox', { name: 'Bruk bildet i stedet for kurvene' }).isChecked()).toBe(true)
      // Keyboard only: to "Klargjør analyse", then the preview's send button.
      await page.getByRole('button', { name: 'Klargjør analyse' }).focus()
      await page.keyboard.press('Enter')
      const preview = page.getByRole('dialog', { name: 'Analysebilde' })
      await preview.waitFor()
      await page.keyboard.press('Escape')
      await preview.waitFor({ state: 'detached' })
      await page.getByRole('button', { name: 'Klargjør analyse' }).focus()
      await page.keyboard.press('Enter')
      await preview.getByRole('button', { name: 'Send til analyse' }).focus()
      await page.keyboard.press('Enter')
      await expect
        .poll(() => proposalCell(page, 'PD.X.P').textContent(), { timeout: scaled(15_000) })
        .toContain('−0,25')
      const [sent] = await analysesOf(user.email)
      expect(sent).toMatchObject({ filename: 'autotune.png', bytes: png.length, comment: '' })
    },
    scaled(120_000),
  )
})

describe('recording from the stand-in PLC', () => {
  let plc: PlcResponder | undefined
  afterAll(async () => plc?.stop())

  it(
    'records real values, shows an unknown name in the hover text and read errors after the PLC goes',
    async () => {
      const real = (value: number): PlcVariable => ({ type: 'REAL', value })
      const variables: Record<string, PlcVariable> = {}
      for (const axis of ['X', 'Y', 'Z']) {
        for (const regulator of ['PD', 'PI'])
          for (const term of ['P', 'I', 'D']) variables[`FQ_${regulator}_${axis}_${term}_HMI`] = real(0.5)
        variables[`FQ_PD_${axis}_MV_HMI`] = real(20)
        variables[`FQ_PI_${axis}_MV_HMI`] = real(25)
        variables[`FQ_d${axis}_HMI`] = { type: 'REAL', values: [12.5, 13, 13.5] }
        variables[`FQ_Wind_FF_${axis}_HMI`] = real(4)
      }
      variables.FQ_PD_X_P_HMI = real(-0.2)
      variables.HMI_FQ_X_Speed_Filtered_XREG = real(-3.25)
      variables.HMI_FQ_Y_Speed_Filtered = real(1)
      variables.FQ_RateOfTurn_HMI = real(2)
      variables.FQ_AutoSpeedRegMV_HMI = real(-5)
      plc = await startPlcResponder({ variables })

      const { page } = await openAutotune()
      page.on('dialog', (dialog) => void dialog.accept())
      await page.getByRole('button', { name: 'Koble til og start' }).click()
      await expect.poll(() => valueCell(page, 'PD.X.P').textContent(), { timeout: scaled(10_000) }).toContain('−0,2')
      expect(await badge(page).textContent()).toBe('OPPTAK PÅGÅR')
      expect(['12,5', '13', '13,5']).toContain((await figure(page, 0, 'deviation').textContent())?.trim())
      expect((await figure(page, 0, 'speed').textContent())?.trim()).toBe('−3,25')
      expect((await figure(page, 0, 'setpoint').textContent())?.trim()).toBe('—')
      expect((await figure(page, 2, 'speed').textContent())?.trim()).toBe('2')
      expect(await valueCell(page, 'PD.X.P').getAttribute('title')).toBe('FQ_PD_X_P_HMI')
      expect(await page.locator('.fq-line-warning').count()).toBe(0)
      const before = (await pathLengths(page))[0]
      await expect
        .poll(async () => (await pathLengths(page))[0], { timeout: scaled(10_000) })
        .toBeGreaterThan(before + 20)
      expect(await page.locator('.fq-chart').first().locator('path[data-curve="deviation"]').getAttribute('d')).toMatch(
        /^M[\d.]+,[\d.]+ l0,0 L/,
      )
      expect(await badge(page).textContent()).toBe('OPPTAK PÅGÅR')
      await page.getByRole('button', { name: '■ Stopp opptak' }).click()
      await expect.poll(() => badge(page).textContent(), { timeout: scaled(10_000) }).toBe('OPPTAK STOPPET')

      // A new session with one variable the PLC does not know, set in the settings.
      await expect
        .poll(() => page.getByRole('button', { name: 'Ny økt' }).isEnabled(), { timeout: scaled(10_000) })
        .toBe(true)
      await page.getByRole('button', { name: 'Ny økt' }).click()
      await expect.poll(() => badge(page).textContent()).toBe('IKKE TILKOBLET')
      await page.getByRole('button', { name: '⚙ Innstillinger' }).click()
      await page.getByRole('textbox', { name: 'PLC-variabel for PD · I(X)' }).fill('FQ_Finnes_Ikke')
      await page.getByRole('button', { name: 'Koble til og start' }).click()
      await expect
        .poll(() => valueCell(page, 'PD.X.I').getAttribute('title'), { timeout: scaled(10_000) })
        .toMatch(/^FQ_Finnes_Ikke · Variabelen finnes ikke eller er ikke publisert\./)
      expect(await text(page, '.fq-line-warning')).toBe(
        '1 signaler kunne ikke leses. Nye leseforsøk fortsetter automatisk.',
      )
      expect(await badge(page).textContent()).toBe('LESEFEIL · PRØVER IGJEN')
      expect(plc.reads()).toContain('FQ_Finnes_Ikke')

      await plc.stop()
      plc = undefined
      await expect.poll(() => badge(page).textContent(), { timeout: scaled(15_000) }).toBe('LESEFEIL · PRØVER IGJEN')
      // A read cut in the middle fails some names; the reads after it fail as a whole.
      await expect
        .poll(() => text(page, '.fq-line-warning'), { timeout: scaled(15_000) })
        .toMatch(/^Kontakt med PLC feilet\. Nye leseforsøk fortsetter automatisk\. \S|^Ingen PLC-verdier kunne leses/)
      expect(await badge(page).textContent()).toBe('LESEFEIL · PRØVER IGJEN')
      expect(await page.getByRole('button', { name: '■ Stopp opptak' }).isVisible()).toBe(true)
      await screenshot(page, 'autotune-recording-1400.png', { fullPage: true })

      await page.getByRole('button', { name: '■ Stopp opptak' }).click()
      await expect.poll(() => badge(page).textContent(), { timeout: scaled(10_000) }).toBe('OPPTAK STOPPET')
      await expect
        .poll(() => page.getByRole('button', { name: 'Fortsett opptak' }).isEnabled(), { timeout: scaled(10_000) })
        .toBe(true)
    },
    scaled(120_000),
  )
})
