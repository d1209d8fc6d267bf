// Byte streams for the assistant's tests: a finished one from chunks, and one the test feeds by hand.

export type Chunk = string | Uint8Array

const bytes = (chunk: Chunk) => (typeof chunk === 'string' ? new TextEncoder().encode(chunk) : chunk)

export function streamOf(chunks: Chunk[]): ReadableStream<Uint8Array> {
  return new ReadableStream({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(bytes(chunk))
      controller.close()
    },
  })
}

export interface FedStream {
  stream: ReadableStream<Uint8Array>
  push(chunk: Chunk): void
  close(): void
  /** Ends the stream with a read failure, as a cut connection does. */
  fail(reason: unknown): void
  /** True once the reader gave the stream up. */
  readonly cancelled: boolean
}

export function fedStream(): FedStream {
  let controller!: ReadableStreamDefaultController<Uint8Array>
  let cancelled = false
  const stream = new ReadableStream<Uint8Array>({
    start(c) {
      controller = c
    },
    cancel() {
      cancelled = true
    },
  })
  return {
    stream,
    push: (chunk) => controller.enqueue(bytes(chunk)),
    close: () => controller.close(),
    fail: (reason) => controller.error(reason),
    get cancelled() {
      return cancelled
    },
  }
}

/** The bytes of a text cut at the given byte offsets. */
export function splitBytes(text: string, ...cuts: number[]): Uint8Array[] {
  const all = new TextEncoder().encode(text)
  const edges = [0, ...cuts, all.length]
  return edges.slice(1).map((end, i) => all.slice(edges[i], end))
}

export const line = (event: unknown) => JSON.stringify(event) + '\n'
