// A fetch stand-in for the page's service clients: a signed-in session whose every request goes to the test, which
// answers by method and path and reads the calls made, with replies that it can hold back.
import { vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { saveAuthToken } from '@/shell/session/tokenStorage'

export interface Call {
  method: string
  url: string
  /** The JSON body, parsed. */
  body: unknown
}

export type Answer = (call: Call) => Response | Promise<Response>

export const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })

/** A fresh store and storage with a signed-in token, and `fetch` replaced by `fake`. */
export function signInWithFetch(fake: (url: string, init?: RequestInit) => Promise<Response>): void {
  setActivePinia(createPinia())
  localStorage.clear()
  saveAuthToken('h.p.s')
  vi.stubGlobal('fetch', fake)
}

/** Signs in and routes every fetch to `answer`; returns the list of calls made. */
export function fakeService(answer: Answer): Call[] {
  const calls: Call[] = []
  signInWithFetch(async (url: string, init: RequestInit = {}) => {
    const call = { method: init.method ?? 'GET', url, body: init.body ? JSON.parse(String(init.body)) : undefined }
    calls.push(call)
    if (init.signal?.aborted) throw new DOMException('Aborted', 'AbortError')
    return answer(call)
  })
  return calls
}

/** A promise with its resolve handle, for replies that arrive when the test says. */
export function later<T>() {
  let resolve!: (value: T) => void
  const promise = new Promise<T>((r) => (resolve = r))
  return { promise, resolve }
}

/** A reply whose body breaks off after `start`, as a dropped connection does: reading it fails with a TypeError. */
export const cutOff = (start: string) =>
  new Response(
    new ReadableStream({
      start: (controller) => {
        controller.enqueue(new TextEncoder().encode(start))
        controller.error(new TypeError('network error'))
      },
    }),
  )

/** A reply that sends `start` of its body and then nothing more, as a service that stops halfway does. */
export const stalls = (start: string) =>
  new Response(
    new ReadableStream({
      start: (controller) => controller.enqueue(new TextEncoder().encode(start)),
    }),
    { headers: { 'Content-Type': 'application/json' } },
  )
