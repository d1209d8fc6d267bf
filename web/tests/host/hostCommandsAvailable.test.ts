import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'

/** A WebSocket whose fate each test decides: accepted, refused, or left hanging. */
class FakeSocket {
  static made: FakeSocket[] = []
  static fate: 'open' | 'refuse' | 'hang' = 'open'
  onopen: (() => void) | null = null
  onclose: ((e: { code: number }) => void) | null = null
  onmessage: ((e: { data: unknown }) => void) | null = null
  constructor(readonly url: URL) {
    FakeSocket.made.push(this)
    const fate = FakeSocket.fate
    if (fate !== 'hang') queueMicrotask(() => (fate === 'open' ? this.onopen?.() : this.onclose?.({ code: 1006 })))
  }
  send() {}
}

async function freshSeam() {
  vi.resetModules()
  return import('@/host/seam')
}

beforeEach(() => {
  sessionStorage.setItem('zelmo-launch-key', 'a'.repeat(64))
  FakeSocket.made = []
  FakeSocket.fate = 'open'
  vi.stubGlobal('WebSocket', FakeSocket)
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.useRealTimers()
  delete window.webkit
})

describe('hostCommandsAvailable', () => {
  it('is true in the desktop window without opening a socket, where isDesktopShell is true too', async () => {
    window.webkit = { messageHandlers: { zelmo: { postMessage: () => undefined } } }
    const seam = await freshSeam()
    expect(await seam.hostCommandsAvailable()).toBe(true)
    expect(seam.isDesktopShell()).toBe(true)
    expect(FakeSocket.made).toHaveLength(0)
  })

  it("is true in serve mode once the program accepts the seam's socket, while isDesktopShell stays false", async () => {
    const seam = await freshSeam()
    expect(await seam.hostCommandsAvailable()).toBe(true)
    expect(seam.isDesktopShell()).toBe(false)
    expect(FakeSocket.made.map((s) => s.url.pathname)).toEqual([seam.SEAM_PATH])
    expect(FakeSocket.made[0].url.protocol).toBe('ws:')
    // The open socket is reused.
    expect(await seam.hostCommandsAvailable()).toBe(true)
    expect(FakeSocket.made).toHaveLength(1)
  })

  it('is false without asking in a tab that has no launch key', async () => {
    sessionStorage.clear()
    const seam = await freshSeam()
    expect(await seam.hostCommandsAvailable()).toBe(false)
    expect(FakeSocket.made).toHaveLength(0)
  })

  it('is false when nothing accepts the socket, and asks again next time', async () => {
    FakeSocket.fate = 'refuse'
    const seam = await freshSeam()
    expect(await seam.hostCommandsAvailable()).toBe(false)
    FakeSocket.fate = 'open'
    expect(await seam.hostCommandsAvailable()).toBe(true)
    expect(FakeSocket.made).toHaveLength(2)
  })

  it('is false when the socket gets no answer in time', async () => {
    vi.useFakeTimers()
    FakeSocket.fate = 'hang'
    const seam = await freshSeam()
    const answer = seam.hostCommandsAvailable()
    await vi.advanceTimersByTimeAsync(seam.SEAM_ANSWER_WAIT_MS)
    expect(await answer).toBe(false)
  })
})
