// The DOCX preview page built with the real converter and sanitiser from the project's generated sample files.
import { describe, expect, it } from 'vitest'
import JSZip from 'jszip'
import {
  buildDocxPreviewPage,
  declaredUnpackedSize,
  DOCX_TOO_LARGE,
  DOCX_UNPACKED_LIMIT,
} from '@/features/documents/docxPreview'
import { convertDocx } from '@/features/documents/docxTools'
import { handbookDocx, HOSTILE_OUTSIDE_ADDRESSES, hostileDocx } from '../../generators/sampleDocuments.mjs'

const arrayBufferOf = (bytes: Uint8Array) => bytes.slice().buffer as ArrayBuffer

function bodyOf(page: string): Document {
  return new DOMParser().parseFromString(page, 'text/html')
}

describe('buildDocxPreviewPage', () => {
  it('gives a whole page with its own policy, styles and no script, around the document', async () => {
    const page = await buildDocxPreviewPage(arrayBufferOf(await handbookDocx()))
    expect(page.startsWith('<!DOCTYPE html><html lang="nb"><head><meta charset="utf-8">')).toBe(true)
    const doc = bodyOf(page)
    expect(doc.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content')).toBe(
      "default-src 'none'; img-src data:; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'",
    )
    expect(doc.querySelectorAll('head style')).toHaveLength(1)
    expect(doc.querySelector('title, script')).toBeNull()
    expect(doc.querySelector('h1')?.textContent).toBe('Personalhåndbok for ZELMO')
    expect(doc.body.textContent).toContain('Blåbærsyltetøy på fredager, æøå ÆØÅ.')
    expect([...doc.querySelectorAll('table tr')].map((r) => r.textContent)).toEqual([
      'OrdningVarighet',
      'Ferie25 dager',
      'Egenmelding3 dager',
    ])
    expect(doc.querySelector('img')?.getAttribute('src')).toMatch(/^data:image\/png;base64,iVBOR/)
  })

  it('leaves nothing of a hostile document that could act or reach outside', async () => {
    const bytes = arrayBufferOf(await hostileDocx())
    // The fixture does carry what the sanitiser must remove: the converter turns the checkbox into an input.
    expect(await convertDocx(bytes.slice(0))).toMatch(/<input[^>]*type="checkbox"/)
    const doc = bodyOf(await buildDocxPreviewPage(bytes))
    expect(doc.querySelector('body input, body button, body form, body style, body script, svg, math')).toBeNull()
    const sources = [...doc.querySelectorAll('img')].map((img) => img.getAttribute('src') ?? '')
    expect(sources).toHaveLength(1)
    expect(sources[0]).toMatch(/^data:image\/png;base64,/)
    const html = doc.documentElement.outerHTML
    expect(html).not.toContain(HOSTILE_OUTSIDE_ADDRESSES[0])
    expect(html.toLowerCase()).not.toContain('javascript:')
    expect(doc.body.textContent).toContain('Slutt på skjemaet, æøå.')
  })

  it('refuses an archive declaring more than the limit unpacked, without converting it', async () => {
    const zip = new JSZip()
    zip.file('word/document.xml', '<w:document/>', { createFolders: false })
    const bytes = await zip.generateAsync({ type: 'uint8array' })
    const view = new DataView(bytes.buffer)
    const directory = view.getUint32(bytes.length - 22 + 16, true)
    expect(declaredUnpackedSize(bytes.buffer as ArrayBuffer)).toEqual({ total: 13, entries: 1 })
    view.setUint32(directory + 24, DOCX_UNPACKED_LIMIT + 1, true)
    await expect(buildDocxPreviewPage(bytes.slice().buffer)).rejects.toThrow(DOCX_TOO_LARGE)
    view.setUint32(directory + 24, 0xffffffff, true)
    await expect(buildDocxPreviewPage(bytes.slice().buffer)).rejects.toThrow(DOCX_TOO_LARGE)
  })

  it('passes on the converter’s own text for bytes that are no DOCX', async () => {
    const bytes = new TextEncoder().encode('Dette er ikke et Word-dokument.')
    expect(declaredUnpackedSize(bytes.buffer as ArrayBuffer)).toBeNull()
    const failure = await buildDocxPreviewPage(bytes.buffer as ArrayBuffer).catch((e: unknown) => e)
    expect(failure).toBeInstanceOf(Error)
    expect((failure as Error).message).not.toBe('')
    expect((failure as Error).message).not.toBe(DOCX_TOO_LARGE)
  })
})
