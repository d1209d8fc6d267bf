// Serve mode's launch key: taken from the start address, proven as the socket's first message, and a refusal that
// the tab can show instead of failing silently.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { waitFor } from '../support/testTime'

const KEY = 'ab'.repeat(32)

class FakeSocket {
  static made: FakeSocket[] = []
  onopen: (() => void) | null = null
  onmessage: ((e: { data: string }) => void) | null = null
  onclose: ((e: { code: number }) => void) | null = null
  sent: unknown[] = []
  constructor(readonly url: URL) {
    FakeSocket.made.push(this)
  }
  send(text: string): void {
    this.sent.push(JSON.parse(text))
  }
}

async function freshSeam() {
  vi.resetModules()
  return import('@/host/seam')
}

beforeEach(() => {
  FakeSocket.made = []
  vi.stubGlobal('WebSocket', FakeSocket)
  sessionStorage.clear()
  history.replaceState(null, '', '/')
})
afterEach(() => vi.unstubAllGlobals())

describe('launch key', () => {
  it.each([
    ['a start address', `/#key=${KEY}`, KEY, '/'],
    ['a start address with a query', `/?a=1#key=${KEY}`, KEY, '/?a=1'],
    ['a route of the page', '/#/login?redirect=/', null, '/#/login?redirect=/'],
    ['a key that is no hex', '/#key=<script>', null, '/#key=%3Cscript%3E'],
  ])('%s: kept %s and leaves the address', async (_what, address, kept, left) => {
    history.replaceState(null, '', address)
    const seam = await freshSeam()
    seam.adoptLaunchKey()
    expect(sessionStorage.getItem(seam.LAUNCH_KEY_STORAGE)).toBe(kept)
    expect(location.pathname + location.search + location.hash).toBe(left)
  })

  it('goes first on the socket, before any call', async () => {
    sessionStorage.setItem('zelmo-launch-key', KEY)
    const seam = await freshSeam()
    const reply = seam.invoke('plugin:app|version')
    const socket = FakeSocket.made[0]!
    expect(socket.url.pathname).toBe(seam.SEAM_PATH)
    socket.onopen!()
    await waitFor(() => expect(socket.sent).toHaveLength(2))
    expect(socket.sent).toEqual([{ key: KEY }, { id: 1, cmd: 'plugin:app|version', args: {} }])
    socket.onmessage!({ data: JSON.stringify({ id: 1, ok: true, value: '1.8.0' }) })
    await expect(reply).resolves.toBe('1.8.0')
    expect(seam.seamAccess.value).toBe('unchecked')
  })

  it('without a key the tab is refused at once and no socket is opened', async () => {
    const seam = await freshSeam()
    await expect(seam.invoke('plugin:app|version')).rejects.toBe(seam.SEAM_ACCESS_TEXTS['refused-missing'].text)
    expect(seam.seamAccess.value).toBe('refused-missing')
    expect(FakeSocket.made).toEqual([])
  })

  it('a key from an earlier start fails the waiting calls with the restart text, and stays refused', async () => {
    sessionStorage.setItem('zelmo-launch-key', KEY)
    const seam = await freshSeam()
    const reply = seam.invoke('plugin:app|version')
    FakeSocket.made[0]!.onopen!()
    FakeSocket.made[0]!.onclose!({ code: seam.STALE_KEY_CLOSE_CODE })
    const stale = seam.SEAM_ACCESS_TEXTS['refused-stale'].text
    await expect(reply).rejects.toBe(stale)
    expect(seam.seamAccess.value).toBe('refused-stale')
    await expect(seam.invoke('plugin:app|version')).rejects.toBe(stale)
    expect(FakeSocket.made).toHaveLength(1)
  })

  it('a connection that merely ends is no refusal: the next call opens a new socket', async () => {
    sessionStorage.setItem('zelmo-launch-key', KEY)
    const seam = await freshSeam()
    const reply = seam.invoke('plugin:app|version')
    FakeSocket.made[0]!.onopen!()
    FakeSocket.made[0]!.onclose!({ code: 1006 })
    await expect(reply).rejects.toBe('Forbindelsen til programmet ble brutt.')
    expect(seam.seamAccess.value).toBe('unchecked')
    void seam.invoke('plugin:app|version').catch(() => undefined)
    expect(FakeSocket.made).toHaveLength(2)
  })

  describe('the open seam closes without a refusal', () => {
    afterEach(() => vi.useRealTimers())

    async function openSeam() {
      sessionStorage.setItem('zelmo-launch-key', KEY)
      const seam = await freshSeam()
      seam.checkSeamAccess()
      FakeSocket.made[0]!.onopen!()
      FakeSocket.made[0]!.onclose!({ code: 1006 })
      // One try at once, with the same key.
      expect(FakeSocket.made).toHaveLength(2)
      return seam
    }

    it('the program answers again (only the connection ended): no notice, the new socket carries the calls', async () => {
      const seam = await openSeam()
      FakeSocket.made[1]!.onopen!()
      await vi.waitFor(() => expect(FakeSocket.made[1]!.sent).toEqual([{ key: KEY }]))
      expect(seam.seamAccess.value).toBe('unchecked')
      void seam.invoke('plugin:app|version')
      await vi.waitFor(() => expect(FakeSocket.made[1]!.sent).toHaveLength(2))
      expect(FakeSocket.made).toHaveLength(2)
    })

    it('the program is gone: the tab says it stopped, fails calls at once, and tries again until it is back', async () => {
      vi.useFakeTimers()
      const seam = await openSeam()
      FakeSocket.made[1]!.onclose!({ code: 1006 })
      await vi.waitFor(() => expect(seam.seamAccess.value).toBe('stopped'))
      const stopped = seam.SEAM_ACCESS_TEXTS.stopped.text
      await expect(seam.invoke('plugin:app|version')).rejects.toBe(stopped)
      expect(FakeSocket.made).toHaveLength(2)

      // Still gone at the next try; started again on the same port, the new program refuses the old key.
      await vi.advanceTimersByTimeAsync(seam.SEAM_RETRY_WAIT_MS)
      expect(FakeSocket.made).toHaveLength(3)
      FakeSocket.made[2]!.onclose!({ code: 1006 })
      await vi.advanceTimersByTimeAsync(seam.SEAM_RETRY_WAIT_MS)
      expect(FakeSocket.made).toHaveLength(4)
      expect(seam.seamAccess.value).toBe('stopped')
      FakeSocket.made[3]!.onopen!()
      FakeSocket.made[3]!.onclose!({ code: seam.STALE_KEY_CLOSE_CODE })
      await vi.waitFor(() => expect(seam.seamAccess.value).toBe('refused-stale'))
      await vi.advanceTimersByTimeAsync(5 * seam.SEAM_RETRY_WAIT_MS)
      expect(FakeSocket.made).toHaveLength(4)
    })
  })
})
