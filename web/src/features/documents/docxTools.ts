// The Word converter and the HTML sanitiser, loaded together (one chunk of their own) the first time a DOCX is
// previewed, so neither the application's start nor the library page pays for them.
import mammoth from 'mammoth'
import DOMPurify from 'dompurify'

/** The document's body as HTML; nothing outside the document is read (linked pictures stay unread). */
export async function convertDocx(bytes: ArrayBuffer): Promise<string> {
  const result = await mammoth.convertToHtml({ arrayBuffer: bytes }, { externalFileAccess: false })
  return result.value
}

/** Plain HTML only (no SVG or MathML), without scripts, event handlers, styles, forms or controls. */
export function sanitizeDocxHtml(html: string): string {
  return DOMPurify.sanitize(html, {
    USE_PROFILES: { html: true },
    FORBID_TAGS: ['style', 'form', 'input', 'button'],
  })
}
