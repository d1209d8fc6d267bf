// Reads an OBJ file's bytes as UTF-8 text and parses it: in a module worker where the page can start one, so a
// large model does not hold up the page; else here. Either way the tree is the loader's, object for object.
//
// The bytes go to the worker without a copy, and only once it has started (it says so first): a worker whose
// script is refused never takes them, so they are still here to parse. Should a worker die after taking them, the
// file is read again for the parse here.
import type { Group } from 'three'
import { parseObjText, treeFromData, type ParsedObject } from './objModel'

type WorkerReply = { ready: true } | { objects: ParsedObject[] } | { error: string }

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
 * The parsed tree of `bytes`; `readAgain` gives the same file's bytes once more, for the parse here after a worker
 * died holding them. An abort ends the worker and rejects with an AbortError. A failure of the parse rejects with
 * its message (empty when it has none).
 */
export function parseModelBytes(
  bytes: ArrayBuffer,
  readAgain: () => Promise<ArrayBuffer>,
  signal?: AbortSignal,
): Promise<Group> {
  const worker = startWorker()
  if (!worker) return Promise.resolve().then(() => parseHere(bytes))
  return new Promise<Group>((resolve, reject) => {
    let handedOver = false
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
      const reply = event.data
      if ('ready' in reply) {
        handedOver = true
        worker.postMessage(bytes, [bytes])
        return
      }
      finish()
      if ('error' in reply) reject(new Error(reply.error))
      else resolve(treeFromData(reply.objects))
    }
    worker.onerror = (event) => {
      finish()
      event.preventDefault()
      const ours = handedOver ? readAgain() : Promise.resolve(bytes)
      ours
        .then((again) => {
          if (signal?.aborted) throw new DOMException('Lesingen ble avbrutt.', 'AbortError')
          return parseHere(again)
        })
        .then(resolve, reject)
    }
  })
}
