// Parses an OBJ file off the page's thread: bytes (or the address to fetch them from) in, the parsed tree out as plain
// data (objModel.ts), both handed over without copying. It says when it is ready, and only then gets its job
// (parseModel.ts). A fetch that fails is left to the page, which words its failure.
import { MAX_MODEL_BYTES, MODEL_TEXTS, parseObjData } from './objModel'
import type { ParseJob } from './parseModel'

async function bytesOf(job: ParseJob): Promise<ArrayBuffer | null> {
  if (job instanceof ArrayBuffer) return job
  try {
    const response = await fetch(job.url)
    return response.ok ? await response.arrayBuffer() : null
  } catch {
    return null
  }
}

self.onmessage = async (event: MessageEvent<ParseJob>) => {
  const bytes = await bytesOf(event.data)
  if (!bytes) return self.postMessage({ fetchFailed: true })
  try {
    if (bytes.byteLength > MAX_MODEL_BYTES) throw new Error(MODEL_TEXTS.tooLarge)
    const { objects, transfer } = parseObjData(bytes)
    self.postMessage({ objects }, { transfer })
  } catch (error) {
    self.postMessage({ error: error instanceof Error && error.message ? error.message : '' })
  }
}
self.postMessage({ ready: true })
