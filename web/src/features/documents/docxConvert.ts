// The Word converter on its own, for the conversion worker (it needs no DOM).
import mammoth from 'mammoth'

/** The document's body as HTML; nothing outside the document is read (linked pictures stay unread). */
export async function convertDocx(bytes: ArrayBuffer): Promise<string> {
  const result = await mammoth.convertToHtml({ arrayBuffer: bytes }, { externalFileAccess: false })
  return result.value
}
