// A fetched model's plain bytes, the same in the parse worker and on the page. The build ships each model also
// gzip-packed (`<name>.obj.gz`, a ninth of the bytes): a file whose name ends in ".gz" is unpacked here with the
// browser's own DecompressionStream while it arrives. The desktop window's web view takes a file of its own scheme
// in small pieces at a fixed cost each, so there the fewer bytes weigh most.
import { MAX_MODEL_BYTES, MODEL_TEXTS } from './objModel'

export const MODEL_FETCH_TEXTS = {
  badStatus: 'Kunne ikke hente modellfilen. Prøv igjen.',
  fetchFailed: 'Kunne ikke hente modellen.',
} as const

/** True for a model address whose file travels gzip-packed. */
export const isPacked = (url: string) => url.split(/[?#]/, 1)[0]!.endsWith('.gz')

export const isAbort = (error: unknown) => error instanceof DOMException && error.name === 'AbortError'

function joined(pieces: Uint8Array[], size: number): ArrayBuffer {
  const only = pieces.length === 1 ? pieces[0]! : null
  if (only && only.byteOffset === 0 && only.byteLength === only.buffer.byteLength) return only.buffer as ArrayBuffer
  const whole = new Uint8Array(size)
  let at = 0
  for (const piece of pieces) {
    whole.set(piece, at)
    at += piece.byteLength
  }
  return whole.buffer
}

/**
 * The plain bytes of the model in `response`, fetched from `url`. Rejects with the viewer's too-large text as soon as
 * they pass the limit (nothing more is read or unpacked), with an AbortError when the request was aborted, and with a
 * TypeError when the body is cut off or does not unpack.
 */
export async function modelBytes(response: Response, url: string): Promise<ArrayBuffer> {
  if (!response.body) return new ArrayBuffer(0)
  const body = isPacked(url) ? response.body.pipeThrough(new DecompressionStream('gzip')) : response.body
  const reader = body.getReader()
  const pieces: Uint8Array[] = []
  let size = 0
  try {
    for (;;) {
      const { done, value } = await reader.read()
      if (done) return joined(pieces, size)
      size += value.byteLength
      if (size > MAX_MODEL_BYTES) break
      pieces.push(value)
    }
  } catch (error) {
    if (isAbort(error)) throw error
    throw new TypeError('The model could not be read.', { cause: error })
  }
  reader.cancel().catch(() => undefined)
  throw new Error(MODEL_TEXTS.tooLarge)
}

/**
 * The model at `url` fetched on the page, its failures worded for the user: a refused answer and a request that fails
 * or is cut off each have their text; the too-large text and an abort pass through.
 */
export async function fetchModelBytes(url: string, signal?: AbortSignal): Promise<ArrayBuffer> {
  try {
    const response = await fetch(url, { signal })
    if (!response.ok) throw new Error(MODEL_FETCH_TEXTS.badStatus)
    return await modelBytes(response, url)
  } catch (error) {
    // The browser's own text of a failed request (a TypeError) is not worded for the user.
    throw error instanceof TypeError ? new Error(MODEL_FETCH_TEXTS.fetchFailed) : error
  }
}
