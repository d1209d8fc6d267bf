// Converts Word documents off the page's thread: { id, bytes } in, { id, html } or { id, error } out. One worker
// serves every conversion of the page, so the converter is loaded and warmed up once.
import { convertDocx } from './docxConvert'

self.onmessage = async (event: MessageEvent<{ id: number; bytes: ArrayBuffer }>) => {
  const { id, bytes } = event.data
  try {
    self.postMessage({ id, html: await convertDocx(bytes) })
  } catch (error) {
    self.postMessage({ id, error: error instanceof Error && error.message ? error.message : '' })
  }
}
