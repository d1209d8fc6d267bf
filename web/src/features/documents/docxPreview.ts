// A DOCX file as a complete, self-contained HTML page for a sandboxed frame: converted, sanitised, and wrapped in
// a page whose own policy allows nothing but its inline styles and embedded (data:) pictures.

/** The most a DOCX's parts may unpack to before the preview refuses it (the converter holds them all in memory). */
export const DOCX_UNPACKED_LIMIT = 256 * 1024 * 1024
const DOCX_ENTRY_LIMIT = 20_000
export const DOCX_TOO_LARGE = 'Dokumentet er for stort til å forhåndsvises. Last det ned i stedet.'

const PAGE_POLICY = "default-src 'none'; img-src data:; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'"
const PAGE_STYLE = [
  'body{margin:0 auto;max-width:850px;padding:32px;color:#172033;background:white;' +
    'font:16px/1.6 system-ui,sans-serif;overflow-wrap:anywhere}',
  'h1,h2,h3{line-height:1.25}',
  'table{border-collapse:collapse;width:100%}',
  'td,th{border:1px solid #ccd2da;padding:8px;vertical-align:top}',
  'img{max-width:100%;height:auto}',
  'a{color:#075985}',
  '@media (max-width:600px){body{padding:16px}}',
  // A long document: what lies outside the frame's view is laid out and drawn only when scrolled to.
  'body>*{content-visibility:auto;contain-intrinsic-size:auto 3em}',
].join('')

/**
 * The sizes a ZIP archive declares for its entries once unpacked, summed from its central directory; null when
 * the bytes hold no readable central directory (the converter then reports what is wrong with the file).
 * An archive in ZIP64 form counts as unbounded.
 */
export function declaredUnpackedSize(bytes: ArrayBuffer): { total: number; entries: number } | null {
  const view = new DataView(bytes)
  const end = bytes.byteLength - 22
  let eocd = -1
  for (let at = end; at >= 0 && at >= end - 0xffff; at--) {
    if (view.getUint32(at, true) === 0x06054b50) {
      eocd = at
      break
    }
  }
  if (eocd < 0) return null
  const entries = view.getUint16(eocd + 10, true)
  const directoryOffset = view.getUint32(eocd + 16, true)
  if (entries === 0xffff || directoryOffset === 0xffffffff) return { total: Infinity, entries }
  let at = directoryOffset
  let total = 0
  for (let n = 0; n < entries; n++) {
    if (at + 46 > bytes.byteLength || view.getUint32(at, true) !== 0x02014b50) return null
    const size = view.getUint32(at + 24, true)
    total += size === 0xffffffff ? Infinity : size
    at += 46 + view.getUint16(at + 28, true) + view.getUint16(at + 30, true) + view.getUint16(at + 32, true)
  }
  return { total, entries }
}

/** Fails with a Norwegian text when the archive would unpack beyond what a preview should hold. */
export function checkDocxSize(bytes: ArrayBuffer): void {
  const declared = declaredUnpackedSize(bytes)
  if (declared && (declared.total > DOCX_UNPACKED_LIMIT || declared.entries > DOCX_ENTRY_LIMIT))
    throw new Error(DOCX_TOO_LARGE)
}

/** The whole page around already sanitised HTML. */
export function docxPageText(sanitizedBody: string): string {
  return (
    '<!DOCTYPE html><html lang="nb"><head><meta charset="utf-8">' +
    `<meta http-equiv="Content-Security-Policy" content="${PAGE_POLICY}">` +
    `<style>${PAGE_STYLE}</style></head><body>${sanitizedBody}</body></html>`
  )
}

let tools: Promise<typeof import('./docxTools')> | null = null

/** The converter and sanitiser, loaded once; a failed load is tried again next time. */
function loadDocxTools(): Promise<typeof import('./docxTools')> {
  tools ??= import('./docxTools').catch((failure: unknown) => {
    tools = null
    throw failure
  })
  return tools
}

/** Records how long a step of the preview took (read by the benchmark and the browser's performance panel). */
export function timeStep(name: string, start: number): number {
  const end = performance.now()
  performance.measure(`docx-preview:${name}`, { start, end })
  return end
}

/** Starts loading the converter and sanitiser, so they arrive while the document's bytes are still being fetched. */
export function prepareDocxPreview(): void {
  loadDocxTools().catch(() => {})
}

/**
 * A DOCX file's bytes as the text of a complete HTML page.
 *
 * The conversion runs on the page's thread on purpose. In a worker it took several times as long: while the page's
 * thread is free it draws every frame of the shell's animated sea chart and the loading ring, and on this page (a
 * long file list) each frame costs the page's thread and the compositor tens of milliseconds; a worker also starts
 * the converter cold in an engine of its own. On a loaded machine the worker was left the smallest share of the
 * processor. Converting here blocks those frames for the half second the conversion lasts.
 */
export async function buildDocxPreviewPage(bytes: ArrayBuffer): Promise<string> {
  checkDocxSize(bytes)
  let at = performance.now()
  const { convertDocx, sanitizeDocxHtml } = await loadDocxTools()
  at = timeStep('tools', at)
  const html = await convertDocx(bytes)
  at = timeStep('convert', at)
  const clean = sanitizeDocxHtml(html)
  at = timeStep('sanitize', at)
  const page = docxPageText(clean)
  timeStep('page', at)
  return page
}
