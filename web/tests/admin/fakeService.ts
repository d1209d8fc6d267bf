// A fetch stand-in for the admin pages' clients: answers by method and path below the service's bases and records
// every call, with replies that a test can hold back.
import { vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { saveAuthToken } from '@/shell/session/tokenStorage'

export interface Call {
  method: string
  url: string
  body: unknown
}

export type Answer = (call: Call) => Response | Promise<Response>

export const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })

/** Signs in and routes every fetch to `answer`; returns the list of calls made. */
export function fakeService(answer: Answer): Call[] {
  setActivePinia(createPinia())
  localStorage.clear()
  saveAuthToken('h.p.s')
  const calls: Call[] = []
  vi.stubGlobal('fetch', async (url: string, init: RequestInit = {}) => {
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
