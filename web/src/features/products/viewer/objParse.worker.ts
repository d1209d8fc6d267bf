// Parses an OBJ file off the page's thread: bytes (or the address to fetch them from, unpacked when packed) in, the
// parsed tree out as plain data (objModel.ts), both handed over without copying. It says when it is ready, and only
// then gets its job (parseModel.ts). A fetch that fails or is cut off is left to the page, which words its failure.
import { MAX_MODEL_BYTES, MODEL_TEXTS, parseObjData } from './objModel'
import { modelBytes } from './modelBytes'
import type { ParseJob } from './parseModel'

/** The job's bytes, or nothing when they could not be fetched; a model over the limit throws its text. */
async function bytesOf(job: ParseJob): Promise<ArrayBuffer | null> {
  if (job instanceof ArrayBuffer) return job
  try {
    const response = await fetch(job.url)
    return response.ok ? await modelBytes(response, job.url) : null
  } catch (error) {
    if (error instanceof TypeError) return null
    throw error
  }
}

self.onmessage = async (event: MessageEvent<ParseJob>) => {
  try {
    const bytes = await bytesOf(event.data)
    if (!bytes) return self.postMessage({ fetchFailed: true })
    if (!(event.data instanceof ArrayBuffer)) self.postMessage({ fetched: true })
    if (bytes.byteLength > MAX_MODEL_BYTES) throw new Error(MODEL_TEXTS.tooLarge)
    const { objects, transfer } = parseObjData(bytes)
    self.postMessage({ objects }, { transfer })
  } catch (error) {
    self.postMessage({ error: error instanceof Error && error.message ? error.message : '' })
  }
}
self.postMessage({ ready: true })
