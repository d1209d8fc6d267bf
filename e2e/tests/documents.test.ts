// The document pages against the program in serve mode and the stand-in's library: chips and search, previews of
// PDF, text and Word files (a hostile one included), downloads, an administrator's upload by drop, failures of the
// service, and the links page's copy and open.
import { describe, expect, it } from 'vitest'
import type { BrowserContext, Locator, Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { filesState, setFilesBehaviour, type TestUser } from '../support/standin'
import { takeOutsideRequests } from '../support/outsideGuard'
import { SAMPLE_TEXTS, samplePdf } from '../../web/generators/sampleDocuments.mjs'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
const SAMPLE_COUNT = 11

interface Opened {
  context: BrowserContext
  page: Page
  user: TestUser
}

async function openPage(
  hash: string,
  options: { admin?: boolean; width?: number; behaviour?: Record<string, unknown> } = {},
): Promise<Opened> {
  const { behaviour } = options
  const { context, page, user } = await suite.openSignedIn({
    admin: options.admin,
    width: options.width,
    prepare: async ({ email }) => behaviour && (await setFilesBehaviour(email, behaviour)),
  })
  await page.evaluate((hash) => (location.hash = hash), hash)
  return { context, page, user }
}

const copyLabel = (card: Locator) => card.locator('.link-copy').evaluate((b) => b.textContent?.trim())
const fileCount = (page: Page) => page.locator('.file-count').textContent()
const rowNames = (page: Page) => page.locator('.file-row .file-name').allTextContents()
const previewTitle = (page: Page) => page.locator('.preview-title h2').textContent()
const row = (page: Page, name: string) => page.locator('.file-row', { has: page.getByText(name, { exact: true }) })

async function openLibrary(options: Parameters<typeof openPage>[1] = {}): Promise<Opened> {
  const opened = await openPage('#/dokumenter/hr', options)
  // The samples end with this file; uploads of earlier tests come before them.
  if (!options.behaviour)
    await expect.poll(() => rowNames(opened.page), { timeout: scaled(15_000) }).toContain('Utgått rutine')
  return opened
}

/** The type and bytes behind the preview frame's object URL, read in the page. */
async function frameBlob(page: Page): Promise<{ src: string; type: string; bytes: number[] }> {
  return page.evaluate(async () => {
    const frame = document.querySelector<HTMLIFrameElement>('iframe.preview-frame')!
    const blob = await (await fetch(frame.src)).blob()
    return { src: frame.src, type: blob.type, bytes: [...new Uint8Array(await blob.arrayBuffer())] }
  })
}

describe('the document library', () => {
  it('narrows by chip and search, keeps the order, and moves the selection to a visible file', async () => {
    const { context, page } = await openLibrary()
    expect(await fileCount(page)).toBe(`${SAMPLE_COUNT} filer`)
    expect((await rowNames(page)).slice(0, 3)).toEqual([
      'Personalhåndbok',
      'Sikkerhetsrutiner',
      'Rutiner for verkstedet',
    ])
    await expect.poll(() => previewTitle(page)).toBe('Personalhåndbok')

    await page.getByRole('button', { name: 'Tekst', exact: true }).click()
    await expect.poll(() => rowNames(page)).toEqual(['Rutiner for verkstedet', 'Oppstart', 'Serverlogg'])
    expect(await fileCount(page)).toBe('3 filer')
    await expect.poll(() => previewTitle(page)).toBe('Rutiner for verkstedet')

    await page.getByRole('button', { name: 'Alle', exact: true }).click()
    const search = page.getByPlaceholder('Søk etter filnavn, kategori eller beskrivelse')
    await search.fill('PDF ')
    await expect.poll(() => rowNames(page)).toEqual(['Sikkerhetsrutiner', 'Utgått rutine'])
    await search.fill('verneutstyr')
    await expect.poll(() => rowNames(page)).toEqual(['Sikkerhetsrutiner'])
    expect(await fileCount(page)).toBe('1 fil')
    // No folding: a typed o does not find ø.
    await search.fill('hándbok')
    await expect.poll(() => page.locator('.file-list-state').textContent()).toBe('Ingen filer matcher søket.')
    await expect.poll(() => page.locator('.preview-empty strong').textContent()).toBe('Velg en fil')
    await context.close()
  })

  it('previews a PDF from its bytes, a rendition as a PDF, and UTF-8 text with Norwegian letters', async () => {
    const { context, page } = await openLibrary()
    await row(page, 'Sikkerhetsrutiner').click()
    await expect.poll(() => page.locator('iframe.preview-frame').getAttribute('src')).toMatch(/^blob:/)
    const pdf = await frameBlob(page)
    expect(pdf.type).toBe('application/pdf')
    expect(pdf.bytes).toEqual([...(await samplePdf(['Sikkerhetsrutiner', 'Side 2: Verneutstyr']))])

    await row(page, 'Ansettelsesavtale').click()
    await expect.poll(async () => (await frameBlob(page)).src).not.toBe(pdf.src)
    const rendition = await frameBlob(page)
    expect(rendition.type).toBe('application/pdf')
    expect(Buffer.from(rendition.bytes).subarray(0, 5).toString()).toBe('%PDF-')
    // The old object URL is gone with its preview.
    expect(
      await page.evaluate(
        (src) =>
          fetch(src).then(
            () => 'kept',
            () => 'revoked',
          ),
        pdf.src,
      ),
    ).toBe('revoked')

    await row(page, 'Rutiner for verkstedet').click()
    await expect.poll(async () => (await frameBlob(page)).type).toBe('text/plain;charset=utf-8')
    const frame = page.frameLocator('iframe.preview-frame')
    await expect.poll(() => frame.locator('body').textContent()).toBe(SAMPLE_TEXTS['rutiner.txt'])

    const asked = (await filesState()).fetches.slice(-3).map((f) => [f.what, f.accept])
    expect(asked).toEqual([
      ['download', 'application/pdf'],
      ['preview', 'application/pdf'],
      ['download', 'text/plain'],
    ])
    await context.close()
  })

  it('shows a Word document with its table and picture in a locked frame', async () => {
    const { context, page } = await openLibrary()
    const frameElement = page.locator('iframe.preview-frame')
    await expect.poll(() => frameElement.getAttribute('srcdoc'), { timeout: scaled(15_000) }).toContain('<table>')
    expect(await frameElement.getAttribute('sandbox')).toBe('')
    expect(await frameElement.getAttribute('title')).toBe('Forhåndsvisning av Personalhåndbok')
    const frame = page.frameLocator('iframe.preview-frame')
    expect(await frame.locator('h1').textContent()).toBe('Personalhåndbok for ZELMO')
    expect(await frame.locator('tr').count()).toBe(3)
    await expect.poll(() => frame.locator('img').evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(64)
    await context.close()
  })

  it('shows a hostile Word document without controls and asks nothing outside', async () => {
    const { context, page } = await openLibrary()
    const outside: string[] = []
    context.on('request', (request) => {
      if (!/^(https?:\/\/(127\.0\.0\.1|localhost)[:/]|blob:|data:|about:)/.test(request.url()))
        outside.push(request.url())
    })
    await row(page, 'Skjema med feller').click()
    const frame = page.frameLocator('iframe.preview-frame')
    await expect
      .poll(() => frame.locator('body').textContent(), { timeout: scaled(15_000) })
      .toContain('Slutt på skjemaet, æøå.')
    expect(await frame.locator('input, button, form, style, script').count()).toBe(1) // the head's own style
    expect(await frame.locator('body style').count()).toBe(0)
    expect(await frame.locator('img').count()).toBe(1)
    expect(await frame.locator('a[href^="javascript:"]').count()).toBe(0)
    await page.waitForTimeout(500)
    expect(outside).toEqual([])
    await context.close()
  })

  it('saves a download under its own name, or its name and extension', async () => {
    const { context, page } = await openLibrary()
    for (const [name, saved, text] of [
      ['Timeliste', 'timer.csv', SAMPLE_TEXTS['timer.csv']],
      ['Oppstart', 'Oppstart.md', SAMPLE_TEXTS['readme.md']],
    ]) {
      await row(page, name).click()
      await expect.poll(() => previewTitle(page)).toBe(name)
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.locator('.preview-head').getByRole('button', { name: 'Last ned' }).click(),
      ])
      expect(download.suggestedFilename()).toBe(saved)
      const stream = await download.createReadStream()
      const chunks: Buffer[] = []
      for await (const chunk of stream) chunks.push(chunk as Buffer)
      expect(Buffer.concat(chunks).toString('utf8')).toBe(text)
    }
    // A file without preview offers the download in its place.
    await row(page, 'Maler').click()
    await expect
      .poll(() => page.locator('.preview-state strong').textContent())
      .toBe('Ingen forhåndsvisning tilgjengelig')
    const [zip] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Last ned fil' }).click(),
    ])
    expect(zip.suggestedFilename()).toBe('maler.zip')
    expect(await page.locator('.hr-error').count()).toBe(0)
    await context.close()
  })

  it('lets an administrator upload by drop; the new file is selected although the chip hides it', async () => {
    const { context, page, user } = await openLibrary({ admin: true })
    await page.getByRole('button', { name: 'PDF', exact: true }).click()
    await page.getByRole('button', { name: 'Last opp fil' }).click()
    const dialog = page.getByRole('dialog', { name: 'Last opp fil' })
    const submit = dialog.getByRole('button', { name: 'Last opp fil' })
    expect(await submit.isDisabled()).toBe(true)

    const drop = (name: string, text: string) =>
      page.evaluate(
        ([name, text]) => {
          const data = new DataTransfer()
          data.items.add(new File([text], name, { type: 'text/plain' }))
          const zone = document.querySelector('.drop-zone')!
          zone.dispatchEvent(new DragEvent('dragenter', { dataTransfer: data, bubbles: true, cancelable: true }))
          zone.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }))
        },
        [name, text],
      )
    await drop('virus.exe', 'MZ')
    await expect.poll(() => dialog.getByRole('alert').textContent()).toBe('Filtypen er ikke støttet.')
    const unique = `Møtereferat ${user.email.slice(5, 13)}`
    await drop(`${unique}.md`, '# Referat\n\næøå\n')
    await expect.poll(() => dialog.getByLabel('Navn').inputValue()).toBe(unique)
    expect(await dialog.getByLabel('Kategori').inputValue()).toBe('Tekst')
    expect(await dialog.getByRole('alert').count()).toBe(0)
    await dialog.getByLabel('Beskrivelse').fill('  Fra mandagsmøtet.  ')
    await submit.click()

    await expect.poll(() => dialog.count(), { timeout: scaled(15_000) }).toBe(0)
    await expect.poll(() => previewTitle(page), { timeout: scaled(10_000) }).toBe(unique)
    expect(await rowNames(page)).not.toContain(unique)
    const frame = page.frameLocator('iframe.preview-frame')
    await expect.poll(() => frame.locator('body').textContent()).toBe('# Referat\n\næøå\n')
    expect((await filesState()).uploads.filter((u) => u.by === user.email)).toEqual([
      { by: user.email, name: unique, category: 'Tekst', original_name: `${unique}.md` },
    ])
    await context.close()
  })

  it('shows no upload to others, the service message of a missing file, and a list reply of either shape', async () => {
    const { context, page, user } = await openLibrary()
    expect(await page.getByRole('button', { name: 'Last opp fil' }).count()).toBe(0)
    await row(page, 'Utgått rutine').click()
    const failure = page.locator('.preview-error')
    await expect.poll(() => failure.locator('strong').textContent()).toBe('Kunne ikke forhåndsvise filen')
    expect(await failure.locator('span').textContent()).toBe('Filen finnes ikke lenger på serveren.')

    const count = await fileCount(page)
    await setFilesBehaviour(user.email, { listShape: 'files' })
    await page.getByRole('button', { name: 'Oppdater', exact: true }).click()
    await expect.poll(() => page.locator('.file-list-state[role=status]').count()).toBe(0)
    expect(await fileCount(page)).toBe(count)
    // The reload keeps the selected file.
    await expect.poll(() => previewTitle(page)).toBe('Utgått rutine')

    await setFilesBehaviour(user.email, { listShape: 'broken' })
    await page.getByRole('button', { name: 'Oppdater', exact: true }).click()
    await expect.poll(() => page.locator('.hr-error').textContent()).toBe('Arkivet svarte med et ukjent format.')
    expect(await fileCount(page)).toBe('0 filer')
    expect(await page.locator('.preview-empty').count()).toBe(1)
    await context.close()
  })

  it('keeps the upload right of a reply whose data is unusable', async () => {
    const { context, page } = await openLibrary({ admin: true, behaviour: { listShape: 'broken' } })
    await expect
      .poll(() => page.locator('.hr-error').textContent(), { timeout: scaled(15_000) })
      .toBe('Arkivet svarte med et ukjent format.')
    expect(await page.getByRole('button', { name: 'Last opp fil' }).count()).toBe(1)
    await context.close()
  })
})

describe('the documents menu and the links page', () => {
  it('the menu shows three cards, also under any id', async () => {
    const { context, page } = await openPage('#/dokumenter/noe-annet')
    const cards = page.locator('.menu-grid a')
    await expect.poll(() => cards.count(), { timeout: scaled(15_000) }).toBe(3)
    expect(await cards.locator('strong').allTextContents()).toEqual(['HR', 'ZELMOs produkter', 'Nyttige lenker'])
    await cards.filter({ hasText: 'Nyttige lenker' }).click()
    await expect.poll(() => page.locator('.link-card').count()).toBe(8)
    await context.close()
  })

  it('finds links by their address, and copies a link or offers it in a prompt', async () => {
    const { context, page } = await openPage('#/dokumenter/linker')
    await context.grantPermissions(['clipboard-read', 'clipboard-write'])
    await expect.poll(() => page.locator('.link-card').count(), { timeout: scaled(15_000) }).toBe(8)
    await page.getByPlaceholder('Søk etter navn, kategori, tag eller URL').fill('nettside')
    await expect.poll(() => page.locator('.links-section h2').allTextContents()).toEqual(['Favoritter', 'Alle lenker'])
    expect(await page.locator('.links-none').textContent()).toBe('Ingen lenker matcher søket.')
    await page.getByPlaceholder('Søk etter navn, kategori, tag eller URL').fill('2025-12-16')
    await expect.poll(() => page.locator('.link-card h3').allTextContents()).toEqual(['Lovdata / skip under 24 meter'])

    const card = page.locator('.link-card').first()
    await card.getByRole('button', { name: 'Kopier' }).click()
    await expect.poll(() => copyLabel(card)).toBe('Kopiert')
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      'https://lovdata.no/dokument/LTI/forskrift/2025-12-16-2652',
    )
    await expect.poll(() => copyLabel(card), { timeout: scaled(5_000) }).toBe('Kopier')

    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new DOMException('refused', 'NotAllowedError'))
    })
    const prompts: string[][] = []
    page.once('dialog', (dialog) => {
      prompts.push([dialog.type(), dialog.message(), dialog.defaultValue()])
      void dialog.dismiss()
    })
    await card.getByRole('button', { name: 'Kopier' }).click()
    await expect
      .poll(() => prompts)
      .toEqual([['prompt', 'Kopier lenken:', 'https://lovdata.no/dokument/LTI/forskrift/2025-12-16-2652']])
    expect(await copyLabel(card)).toBe('Kopier')
    await context.close()
  })

  it('"Åpne" opens the address in a new window without a referrer, and the test lets nothing out', async () => {
    const { context, page } = await openPage('#/dokumenter/linker')
    await expect.poll(() => page.locator('.link-card').count(), { timeout: scaled(15_000) }).toBe(8)
    const asked: Array<{ url: string; referer: string | undefined }> = []
    await context.route('https://approvalfinder.dnv.com/**', (route) => {
      asked.push({ url: route.request().url(), referer: route.request().headers()['referer'] })
      return route.abort()
    })
    const card = page.locator('.link-card', { hasText: 'DNV Approval Finder' })
    expect(await card.locator('.link-host').textContent()).toBe('approvalfinder.dnv.com')
    const [popup] = await Promise.all([
      context.waitForEvent('page'),
      card.getByRole('link', { name: 'Åpne →' }).click(),
    ])
    await expect.poll(() => asked.length).toBe(1)
    expect(asked).toEqual([{ url: 'https://approvalfinder.dnv.com/', referer: undefined }])
    expect(popup).not.toBe(page)
    // The popup's one request was stopped by the route above before it left the browser.
    expect(takeOutsideRequests().map((r) => r.url)).toEqual(['https://approvalfinder.dnv.com/'])
    await context.close()
  })
})
