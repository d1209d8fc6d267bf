// The HTML sanitiser, loaded (in a chunk of its own) the first time a DOCX is previewed, so neither the
// application's start nor the library page pays for it. The converter is loaded by the conversion worker, or by
// `convertDocxHere` when the page cannot start one (docxPreview.ts).
import DOMPurify from 'dompurify'

/** Plain HTML only (no SVG or MathML), without scripts, event handlers, styles, forms or controls. */
export function sanitizeDocxHtml(html: string): string {
  return DOMPurify.sanitize(html, {
    USE_PROFILES: { html: true },
    FORBID_TAGS: ['style', 'form', 'input', 'button'],
  })
}

/** The conversion on the page's own thread. */
export async function convertDocxHere(bytes: ArrayBuffer): Promise<string> {
  const { convertDocx } = await import('./docxConvert')
  return convertDocx(bytes)
}
