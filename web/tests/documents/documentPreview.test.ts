import { describe, expect, it } from 'vitest'
import {
  canPreview,
  createDocumentPreview,
  DOCX_PAGES_KEPT,
  previewMimeType,
  type PreviewServices,
} from '@/features/documents/documentPreview'
import type { LibraryFile } from '@/features/documents/libraryFiles'

const DOCX = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'

describe('canPreview and previewMimeType', () => {
  it.each([
    ['pdf', '', true, 'application/pdf'],
    ['.PDF', '', true, 'application/pdf'],
    ['docx', '', true, DOCX],
    ['DOCX', 'files/1/pdf', true, 'application/pdf'],
    ['doc', 'files/1/pdf', true, 'application/pdf'],
    ['xlsx', 'files/1/pdf', true, 'application/pdf'],
    ['doc', '', false, 'text/plain;charset=utf-8'],
    ['xls', null, false, 'text/plain;charset=utf-8'],
    ['zip', '', false, 'text/plain;charset=utf-8'],
    ['', '', false, 'text/plain;charset=utf-8'],
    ['txt', '', true, 'text/plain;charset=utf-8'],
    ['Md', '', true, 'text/plain;charset=utf-8'],
    ['log', '', true, 'text/plain;charset=utf-8'],
    ['csv', '', true, 'text/plain;charset=utf-8'],
  ])('extension %j with preview_url %j: previewed %s as %s', (extension, preview_url, previewed, mime) => {
    const file: LibraryFile = { id: 1, name: 'x', extension, preview_url, download_url: 'files/1' }
    expect(canPreview(file)).toBe(previewed)
    expect(previewMimeType(file)).toBe(mime)
  })
})

/** A request the test answers or fails by hand; notes its abort. */
interface PendingRequest {
  url: string
  accept: string
  signal: AbortSignal
  answer(bytes?: ArrayBuffer): void
  fail(error: unknown): void
}

function fakeServices() {
  const requests: PendingRequest[] = []
  const conversions: Array<{ finish(page: string): void; fail(error: unknown): void }> = []
  const live = new Set<string>()
  const revoked: string[] = []
  let nextUrl = 1
  const services: PreviewServices = {
    fetchBytes: (url, accept, signal) =>
      new Promise((resolve, reject) => {
        signal.addEventListener('abort', () => reject(new DOMException('The operation was aborted.', 'AbortError')))
        requests.push({ url, accept, signal, answer: (b = new ArrayBuffer(4)) => resolve(b), fail: reject })
      }),
    buildDocxPage: () => new Promise((resolve, reject) => conversions.push({ finish: resolve, fail: reject })),
    createPreviewUrl: async () => {
      const url = `blob:test/${nextUrl++}`
      live.add(url)
      return url
    },
    releasePreviewUrl: (url) => {
      live.delete(url)
      revoked.push(url)
    },
  }
  return { services, requests, conversions, live, revoked }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0))
const pdf = (id: number): LibraryFile => ({ id, name: `P${id}`, extension: 'pdf', download_url: `files/${id}` })
const docx = (id: number): LibraryFile => ({ id, name: `D${id}`, extension: 'docx', download_url: `files/${id}` })

describe('the preview state', () => {
  it('asks for the rendition when there is one, else the file, with the Accept of its kind', async () => {
    const fake = fakeServices()
    const preview = createDocumentPreview(fake.services)
    void preview.selectFile({ ...docx(1), preview_url: 'files/1/pdf' })
    void preview.selectFile({ id: 2, name: 'T', extension: 'csv', download_url: 'files/2' })
    expect(fake.requests.map((r) => [r.url, r.accept])).toEqual([
      ['files/1/pdf', 'application/pdf'],
      ['files/2', 'text/plain'],
    ])
  })

  it('has the converter loading while a DOCX is fetched, and only for a DOCX converted here', async () => {
    const fake = fakeServices()
    const prepared: number[] = []
    const preview = createDocumentPreview({
      ...fake.services,
      prepareDocxPage: () => prepared.push(fake.requests.length),
    })
    for (const file of [pdf(1), { ...docx(2), preview_url: 'files/2/pdf' }, docx(3)]) void preview.selectFile(file)
    // Asked for once, before the DOCX's own request went out (two requests were made before it).
    expect(prepared).toEqual([2])
    expect(fake.requests).toHaveLength(3)
  })

  it('aborts a superseded PDF load and shows neither its error nor its bytes', async () => {
    const fake = fakeServices()
    const preview = createDocumentPreview(fake.services)
    const first = preview.selectFile(pdf(1))
    const second = preview.selectFile(pdf(2))
    expect(fake.requests[0].signal.aborted).toBe(true)
    await first
    expect(preview.error.value).toBe('')
    expect(preview.loading.value).toBe(true)
    fake.requests[1].answer()
    await second
    expect(preview.objectUrl.value).toBe('blob:test/1')
    expect(preview.loading.value).toBe(false)
    expect(preview.selectedFile.value?.id).toBe(2)
  })

  it('drops a conversion that finishes after a newer selection', async () => {
    const fake = fakeServices()
    const preview = createDocumentPreview(fake.services)
    const first = preview.selectFile(docx(1))
    fake.requests[0].answer()
    await settle()
    expect(fake.conversions).toHaveLength(1)
    const second = preview.selectFile(pdf(2))
    fake.requests[1].answer()
    await second
    fake.conversions[0].finish('<p>sen</p>')
    await first
    expect(preview.htmlPage.value).toBe('')
    expect(preview.objectUrl.value).toBe('blob:test/1')
    expect(preview.loading.value).toBe(false)
  })

  it('a late failure of a superseded conversion shows no error and leaves the newer load running', async () => {
    const fake = fakeServices()
    const preview = createDocumentPreview(fake.services)
    const first = preview.selectFile(docx(1))
    fake.requests[0].answer()
    await settle()
    void preview.selectFile(pdf(2))
    fake.conversions[0].fail(new Error('Ødelagt fil'))
    await first
    expect(preview.error.value).toBe('')
    expect(preview.loading.value).toBe(true)
  })

  it.each([
    ['the failure text', new Error('Fant ikke filen.'), 'Fant ikke filen.'],
    ['the fallback for a blank text', new Error('  '), 'Kunne ikke laste forhåndsvisningen.'],
    ['the fallback for a failure without text', { code: 1 }, 'Kunne ikke laste forhåndsvisningen.'],
  ])('a failed request shows %s', async (_, failure, shown) => {
    const fake = fakeServices()
    const preview = createDocumentPreview(fake.services)
    const load = preview.selectFile(pdf(1))
    fake.requests[0].fail(failure)
    await load
    expect(preview.error.value).toBe(shown)
    expect(preview.loading.value).toBe(false)
  })

  it('a second click while loading changes nothing; once shown, it loads afresh and frees the old URL', async () => {
    const fake = fakeServices()
    const preview = createDocumentPreview(fake.services)
    const load = preview.selectFile(pdf(1))
    void preview.selectFile(pdf(1))
    expect(fake.requests).toHaveLength(1)
    fake.requests[0].answer()
    await load
    const again = preview.selectFile(pdf(1))
    expect(fake.revoked).toEqual(['blob:test/1'])
    expect(fake.requests).toHaveLength(2)
    fake.requests[1].answer()
    await again
    expect([...fake.live]).toEqual(['blob:test/2'])
  })

  it('keeps at most one object URL, and none after the reset at close', async () => {
    const fake = fakeServices()
    const preview = createDocumentPreview(fake.services)
    for (const id of [1, 2, 3]) {
      const load = preview.selectFile(pdf(id))
      fake.requests.at(-1)!.answer()
      await load
      expect(fake.live.size).toBe(1)
    }
    const pending = preview.selectFile(pdf(4))
    preview.resetPreview()
    expect(fake.requests.at(-1)!.signal.aborted).toBe(true)
    await pending
    expect(fake.live.size).toBe(0)
    expect(preview.loading.value).toBe(false)
  })

  it('gives back an address that was still being made when a newer selection came', async () => {
    const fake = fakeServices()
    let finishAddress: (url: string) => void = () => undefined
    fake.services.createPreviewUrl = () => new Promise((resolve) => (finishAddress = resolve))
    const preview = createDocumentPreview(fake.services)
    const first = preview.selectFile(pdf(1))
    fake.requests[0].answer()
    await settle()
    void preview.selectFile(docx(2))
    finishAddress('zelmo://localhost/__preview/1')
    await first
    expect(fake.revoked).toEqual(['zelmo://localhost/__preview/1'])
    expect(preview.objectUrl.value).toBe('')
  })

  it('shows a converted Word document again without fetching or converting, until its version changes', async () => {
    const fake = fakeServices()
    const preview = createDocumentPreview(fake.services)
    const show = async (file: LibraryFile) => {
      const before = [fake.requests.length, fake.conversions.length]
      const load = preview.selectFile(file)
      if (fake.requests.length > before[0]) {
        fake.requests.at(-1)!.answer()
        await settle()
        fake.conversions.at(-1)!.finish(`<p>${file.name} ${file.updated_at ?? ''}</p>`)
      }
      await load
      expect(preview.loading.value).toBe(false)
      return [fake.requests.length - before[0], fake.conversions.length - before[1], preview.htmlPage.value]
    }
    const first = { ...docx(1), updated_at: '2026-03-01' }
    expect(await show(first)).toEqual([1, 1, '<p>D1 2026-03-01</p>'])
    expect(await show(pdf(2))).toEqual([1, 0, ''])
    expect(await show(first)).toEqual([0, 0, '<p>D1 2026-03-01</p>'])
    // Replaced: a new date, or the same date with another size.
    expect(await show({ ...first, updated_at: '2026-03-02' })).toEqual([1, 1, '<p>D1 2026-03-02</p>'])
    expect(await show({ ...first, updated_at: '2026-03-02', size_bytes: 9 })).toEqual([1, 1, '<p>D1 2026-03-02</p>'])

    // Only the most recently shown ones are kept: the first of a longer run converts again, the last does not.
    const many = Array.from({ length: DOCX_PAGES_KEPT + 1 }, (_, i) => docx(10 + i))
    for (const file of many) await show(file)
    expect((await show(many[0])).slice(0, 2)).toEqual([1, 1])
    expect((await show(many.at(-1)!)).slice(0, 2)).toEqual([0, 0])

    // A failed conversion is not kept.
    const broken = docx(30)
    const load = preview.selectFile(broken)
    fake.requests.at(-1)!.answer()
    await settle()
    fake.conversions.at(-1)!.fail(new Error('Ødelagt fil'))
    await load
    expect((await show(broken)).slice(0, 2)).toEqual([1, 1])
  })

  it('a file it cannot preview is selected without a request', async () => {
    const fake = fakeServices()
    const preview = createDocumentPreview(fake.services)
    await preview.selectFile({ id: 9, name: 'Arkiv', extension: 'zip', download_url: 'files/9' })
    expect(fake.requests).toHaveLength(0)
    expect(preview.selectedFile.value?.id).toBe(9)
    expect(preview.loading.value).toBe(false)
  })
})
