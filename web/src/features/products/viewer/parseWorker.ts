// The model's parse worker (objParse.worker.ts), and one started with a model's address before its viewer exists: the
// route of a page that shows a known model starts it while the page's code loads, so that the model's download runs
// meanwhile; the viewer that then asks for the same address takes it over (parseModel.ts). Kept apart from the parse's
// own module, which needs three.js: the routes load with the application.
import type { ParseReply } from './parseModel'

export function startParseWorker(): Worker | null {
  if (typeof Worker === 'undefined') return null
  try {
    return new Worker(new URL('./objParse.worker.ts', import.meta.url), { type: 'module' })
  } catch {
    return null
  }
}

/** A worker given its address as it starts; what it says is kept until a viewer takes it. */
export interface EarlyParse {
  worker: Worker
  /** Hands over what the worker said so far, in order, and from now on all it says; `failed` when it died. */
  listen(reply: (reply: ParseReply) => void, failed: () => void): void
}

/** How long an early worker waits to be taken: one that no viewer took by then is ended (its page never opened). */
export const EARLY_PARSE_KEPT_MS = 30_000

let early: { url: string; parse: EarlyParse } | null = null

/** Starts the parse of the model at `url` (resolved against the page's address) for the next viewer to take. */
export function parseModelEarly(url: string): void {
  if (early) return
  const worker = startParseWorker()
  if (!worker) return
  const heard: ParseReply[] = []
  let died = false
  let onReply: (reply: ParseReply) => void = (reply) => heard.push(reply)
  let onFailure = () => {
    died = true
  }
  const href = new URL(url, location.href).href
  worker.onmessage = (event: MessageEvent<ParseReply>) => onReply(event.data)
  worker.onerror = (event) => {
    event.preventDefault()
    onFailure()
  }
  const parse: EarlyParse = {
    worker,
    listen(reply, failed) {
      clearTimeout(unclaimed)
      onReply = reply
      onFailure = failed
      for (const said of heard.splice(0)) reply(said)
      if (died) failed()
    },
  }
  // Given at once, not on the worker's word that it runs: the page's thread may be busy with the page's code then.
  worker.postMessage({ url: href })
  const unclaimed = setTimeout(() => {
    if (early?.parse !== parse) return
    early = null
    worker.terminate()
  }, EARLY_PARSE_KEPT_MS)
  early = { url: href, parse }
}

/** The early parse of the model at `url` (absolute), once; null when none was started for it. */
export function takeEarlyParse(url: string): EarlyParse | null {
  if (early?.url !== url) return null
  const { parse } = early
  early = null
  return parse
}
