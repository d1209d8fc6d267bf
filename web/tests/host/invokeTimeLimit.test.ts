// Issue 38: a call the host never answered (one it dropped) left invoke() waiting for ever. A call now fails with a
// Norwegian text after the time limit, except those that wait as long as the user does.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'

const posted: string[] = []

async function desktopSeam() {
  vi.resetModules()
  window.webkit = { messageHandlers: { zelmo: { postMessage: (text: string) => void posted.push(text) } } }
  return import('@/host/seam')
}

function reply(id: number, value: unknown) {
  window.__zelmoSeamDeliver!(JSON.stringify({ id, ok: true, value }))
}

beforeEach(() => {
  posted.length = 0
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
  delete window.webkit
  delete window.__zelmoSeamDeliver
})

describe('invoke time limit', () => {
  it('fails an unanswered call with a Norwegian text once the limit has passed, and drops a later reply', async () => {
    const seam = await desktopSeam()
    const call = seam.invoke('plugin:sql|select', { db: 'sqlite:x.db', query: 'SELECT 1' })
    const outcome = call.then(
      (value) => ({ value }),
      (error: unknown) => ({ error }),
    )
    await vi.advanceTimersByTimeAsync(seam.CALL_TIME_LIMIT_MS - 1)
    reply(999, 'another call')
    await vi.advanceTimersByTimeAsync(1)
    expect(await outcome).toEqual({
      error: 'Programmet svarte ikke på kallet «plugin:sql|select» innen 5 minutter. Prøv igjen.',
    })
    reply(JSON.parse(posted[0]!).id, 'late')
  })

  it('lets a reply inside the limit through and clears its timer', async () => {
    const seam = await desktopSeam()
    const call = seam.invoke('plugin:app|version')
    await vi.advanceTimersByTimeAsync(seam.CALL_TIME_LIMIT_MS - 1000)
    reply(JSON.parse(posted[0]!).id, '1.8.0')
    expect(await call).toBe('1.8.0')
    expect(vi.getTimerCount()).toBe(0)
  })

  it.each([
    'plugin:dialog|save',
    'plugin:dialog|message',
    'plugin:updater|download_and_install',
    'set_network_adapter_ipv4',
  ])('%s waits as long as the user does', async (cmd) => {
    const seam = await desktopSeam()
    let settled = false
    const call = seam.invoke(cmd).finally(() => (settled = true))
    await vi.advanceTimersByTimeAsync(60 * 60_000)
    expect(settled).toBe(false)
    reply(JSON.parse(posted[0]!).id, 'svar')
    expect(await call).toBe('svar')
  })
})
