// Reads an OBJ file's bytes as UTF-8 text and parses it: in a module worker where the page can start one, so a
// large model does not hold up the page; else here. Either way the tree is the loader's, object for object.
//
// A model at an address is fetched by the worker itself, so its body never passes through the page's thread; a
// worker that cannot start, dies, or cannot fetch leaves the fetch (with its failure texts) and the parse to the page.
// Bytes at hand go to the worker without a copy, and only once it has started (it says so first): a worker whose
// script is refused never takes them, so they are still here to parse. Should a worker die after taking them, the
// file is read again for the parse here.
import type { Group } from 'three'
import { parseObjData, treeFromData, type ParsedObject } from './objModel'
import { startParseWorker, takeEarlyParse } from './parseWorker'

/** What the worker is given: the file's bytes, or the address to fetch it from. */
export type ParseJob = ArrayBuffer | { url: string }
export type ParseReply =
  { ready: true } | { fetched: true } | { objects: ParsedObject[] } | { error: string } | { fetchFailed: true }

/** `tell`, called at most once however often the result is. */
function once(tell?: () => void): () => void {
  let told = false
  return () => {
    if (!told) tell?.()
    told = true
  }
}

const parseHere = (bytes: ArrayBuffer) => treeFromData(parseObjData(bytes).objects)
const aborted = () => new DOMException('Lesingen ble avbrutt.', 'AbortError')

function parseInWorker(
  job: ParseJob,
  readHere: () => Promise<ArrayBuffer>,
  signal?: AbortSignal,
  running?: () => void,
  fetched?: () => void,
): Promise<Group> {
  const bytes = job instanceof ArrayBuffer ? job : null
  // A worker the page's route started with this address has its job already.
  const early = bytes ? null : takeEarlyParse((job as { url: string }).url)
  const worker = early?.worker ?? startParseWorker()
  const tellRunning = once(running)
  const tellFetched = once(fetched)
  return new Promise<Group>((resolve, reject) => {
    let handedOver = false
    const finish = () => {
      tellRunning()
      worker?.terminate()
      tellFetched()
      signal?.removeEventListener('abort', abort)
    }
    const abort = () => {
      finish()
      reject(aborted())
    }
    /** The parse here, of the bytes at hand while the worker has not taken them, else of the file read again. */
    const parseInstead = () => {
      finish()
      const ours = bytes && !handedOver ? Promise.resolve(bytes) : readHere()
      ours
        .then((again) => {
          if (signal?.aborted) throw aborted()
          return parseHere(again)
        })
        .then(resolve, reject)
    }
    if (signal?.aborted) return abort()
    if (!worker) return parseInstead()
    signal?.addEventListener('abort', abort)
    const heard = (reply: ParseReply) => {
      if ('ready' in reply) {
        handedOver = true
        if (!early) worker.postMessage(job, bytes ? [bytes] : [])
        tellRunning()
      } else if ('fetched' in reply) tellFetched()
      else if ('fetchFailed' in reply) parseInstead()
      else {
        finish()
        if ('error' in reply) reject(new Error(reply.error))
        else resolve(treeFromData(reply.objects))
      }
    }
    if (early) return early.listen(heard, parseInstead)
    worker.onmessage = (event: MessageEvent<ParseReply>) => heard(event.data)
    worker.onerror = (event) => {
      event.preventDefault()
      parseInstead()
    }
  })
}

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
  return parseInWorker(bytes, readAgain, signal)
}

/**
 * The parsed tree of the model at `url` (absolute), fetched by the worker; `fetchHere` fetches it on the page where
 * the worker cannot, and its failures are the ones this rejects with. A file over the size limit rejects with the
 * viewer's text; an abort ends the worker and its request and rejects with an AbortError. A worker that the page's
 * route started for the same address (parseModelEarly) is taken over, with what it has done so far.
 *
 * `running` is called once the worker runs (or the page took over, or it ended): a worker starts only while the
 * page's thread is free, so whoever holds that thread for long should wait for it. `fetched` is called once the worker
 * has the model's bytes (or the page took over, or it ended): WebKit hands a worker's download through the page's
 * thread, so holding that thread meanwhile holds up the download.
 */
export function fetchAndParseModel(
  url: string,
  fetchHere: () => Promise<ArrayBuffer>,
  signal?: AbortSignal,
  running?: () => void,
  fetched?: () => void,
): Promise<Group> {
  return parseInWorker({ url }, fetchHere, signal, running, fetched)
}
