// Reads an OBJ file's bytes as UTF-8 text and parses it: in a module worker where the page can start one, so a
// large model does not hold up the page; else here. Either way the tree is the loader's, object for object.
import type { Group } from 'three'
import { parseObjText, treeFromData, type ParsedObject } from './objModel'

type WorkerReply = { objects: ParsedObject[] } | { error: string }

function startWorker(): Worker | null {
  if (typeof Worker === 'undefined') return null
  try {
    return new Worker(new URL('./objParse.worker.ts', import.meta.url), { type: 'module' })
  } catch {
    return null
  }
}

const parseHere = (bytes: ArrayBuffer) => parseObjText(new TextDecoder().decode(bytes))

/**
 * The parsed tree of `bytes`. An abort ends the worker and rejects with an AbortError. A failure of the parse
 * rejects with its message (empty when it has none); a worker that cannot run (its script refused, say) leaves the
 * parse to this thread, which is why the bytes are copied to it rather than handed over.
 */
export function parseModelBytes(bytes: ArrayBuffer, signal?: AbortSignal): Promise<Group> {
  const worker = startWorker()
  if (!worker) return Promise.resolve().then(() => parseHere(bytes))
  return new Promise<Group>((resolve, reject) => {
    const finish = () => {
      worker.terminate()
      signal?.removeEventListener('abort', abort)
    }
    const abort = () => {
      finish()
      reject(new DOMException('Lesingen ble avbrutt.', 'AbortError'))
    }
    if (signal?.aborted) return abort()
    signal?.addEventListener('abort', abort)
    worker.onmessage = (event: MessageEvent<WorkerReply>) => {
      finish()
      if ('error' in event.data) reject(new Error(event.data.error))
      else resolve(treeFromData(event.data.objects))
    }
    worker.onerror = (event) => {
      finish()
      event.preventDefault()
      try {
        resolve(parseHere(bytes))
      } catch (error) {
        reject(error)
      }
    }
    worker.postMessage(bytes)
  })
}
