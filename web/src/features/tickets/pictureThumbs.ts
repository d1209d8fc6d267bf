// Small thumbnails of fetched pictures, drawn in a worker so the page's thread never reads a large picture just to
// show it 96 pixels wide. A few workers serve every ticket page; without workers or offscreen canvases, or when the
// worker fails, no thumbnail is made and the picture itself is shown.
/** The shorter side of a thumbnail in pixels: the largest thumbnail drawn (96 px) on a screen of twice the density. */
export const THUMB_SIDE = 192

/** Workers drawing at once: a picture's reading and decoding take longer than its fetch. */
const WORKERS = 3

let workers: Worker[] = []
let broken = false
let nextId = 0
const waiting = new Map<number, (thumb: Blob | null) => void>()

function answerAll(): void {
  for (const answer of waiting.values()) answer(null)
  waiting.clear()
}

function startWorker(): Worker {
  const worker = new Worker(new URL('./pictureThumb.worker.ts', import.meta.url), { type: 'module' })
  worker.onmessage = (event: MessageEvent<{ id: number; thumb?: Blob }>) => {
    const answer = waiting.get(event.data.id)
    waiting.delete(event.data.id)
    answer?.(event.data.thumb ?? null)
  }
  worker.onerror = () => {
    for (const each of workers) each.terminate()
    workers = []
    broken = true
    answerAll()
  }
  return worker
}

function thumbWorker(id: number): Worker | null {
  if (broken) return null
  if (workers.length === 0) {
    if (typeof Worker === 'undefined' || typeof OffscreenCanvas === 'undefined') {
      broken = true
      return null
    }
    try {
      workers = Array.from({ length: WORKERS }, startWorker)
    } catch {
      broken = true
      return null
    }
  }
  return workers[id % workers.length] ?? null
}

/** A thumbnail of the picture, or null when none can be made. */
export function makeThumbnail(picture: Blob): Promise<Blob | null> {
  const id = ++nextId
  const target = thumbWorker(id)
  if (!target) return Promise.resolve(null)
  return new Promise((resolve) => {
    waiting.set(id, resolve)
    target.postMessage({ id, picture, side: THUMB_SIDE })
  })
}
