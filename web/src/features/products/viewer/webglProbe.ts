// Whether WebGL 2 works, asked of a worker: making a context holds up the thread that makes it, with a software
// renderer for a second or more when it is the first one. The viewer makes its own context after the worker's answer,
// when the browser's GPU side has been started by the worker's, which makes the page's own much shorter.
//
// Only a yes counts. No (a browser without WebGL on an OffscreenCanvas, a worker that cannot start, no answer in
// time) says nothing about the page's own canvas, which the viewer then tries at once.

let early: Promise<boolean> | null = null

/**
 * Starts the check while the viewer's page is still on its way, so that its work on the GPU side is asked for before
 * that of the page's first paint. The next viewer takes its answer (`webGlAnswer`).
 */
export function askWebGlEarly(): void {
  early ??= webGlInWorker()
}

/** The answer of the check started early, else of a new one. */
export function webGlAnswer(): Promise<boolean> {
  const answer = early ?? webGlInWorker()
  early = null
  return answer
}

/** How long to wait for the worker's answer: a cold start of a software renderer can take seconds on a busy machine. */
const ANSWER_WITHIN_MS = 15_000

export function webGlInWorker(): Promise<boolean> {
  if (typeof Worker === 'undefined' || typeof OffscreenCanvas === 'undefined') return Promise.resolve(false)
  let worker: Worker
  try {
    worker = new Worker(new URL('./webglProbe.worker.ts', import.meta.url), { type: 'module' })
  } catch {
    return Promise.resolve(false)
  }
  return new Promise<boolean>((resolve) => {
    const answer = (webgl: boolean) => {
      clearTimeout(timer)
      worker.terminate()
      resolve(webgl)
    }
    const timer = setTimeout(() => answer(false), ANSWER_WITHIN_MS)
    worker.onmessage = (event: MessageEvent<{ webgl?: unknown }>) => answer(event.data?.webgl === true)
    worker.onerror = (event) => {
      event.preventDefault()
      answer(false)
    }
  })
}
