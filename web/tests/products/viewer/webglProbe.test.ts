// @vitest-environment node
// The off-thread WebGL check: only a worker's plain yes counts; every other outcome (no, a refused or failing
// worker, no OffscreenCanvas, no answer in time) leaves the decision to the page's own canvas.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { askWebGlEarly, webGlAnswer, webGlInWorker } from '@/features/products/viewer/webglProbe'

type Outcome = { reply: unknown } | 'error' | 'silent' | 'throws'

function stubWorker(outcome: Outcome) {
  const made: { terminated: boolean }[] = []
  class FakeWorker {
    onmessage: ((event: { data: unknown }) => void) | null = null
    onerror: ((event: { preventDefault: () => void }) => void) | null = null
    state = { terminated: false }
    constructor() {
      if (outcome === 'throws') throw new Error('refused')
      made.push(this.state)
      setTimeout(() => {
        if (outcome === 'error') this.onerror?.({ preventDefault: () => {} })
        else if (outcome !== 'silent') this.onmessage?.({ data: outcome.reply })
      }, 5)
    }
    terminate() {
      this.state.terminated = true
    }
  }
  vi.stubGlobal('Worker', FakeWorker)
  vi.stubGlobal('OffscreenCanvas', class {})
  return made
}

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('webGlInWorker', () => {
  it.each([
    ['a yes', { reply: { webgl: true } }, true],
    ['a no', { reply: { webgl: false } }, false],
    ['an answer of another shape', { reply: 'yes' }, false],
    ['a worker that fails', 'error', false],
    ['a worker that cannot be made', 'throws', false],
  ] as const)('answers %s as %s and ends the worker', async (_, outcome, expected) => {
    const made = stubWorker(outcome)
    expect(await webGlInWorker()).toBe(expected)
    expect(made.every((worker) => worker.terminated)).toBe(true)
  })

  it('gives up on a worker that never answers, and asks none without OffscreenCanvas', async () => {
    vi.useFakeTimers()
    const made = stubWorker('silent')
    const answer = webGlInWorker()
    await vi.advanceTimersByTimeAsync(15_000)
    expect(await answer).toBe(false)
    expect(made[0]!.terminated).toBe(true)

    vi.stubGlobal('OffscreenCanvas', undefined)
    expect(await webGlInWorker()).toBe(false)
    expect(made).toHaveLength(1)
  })

  it('hands the early check to the next viewer only, which then asks anew', async () => {
    const made = stubWorker({ reply: { webgl: true } })
    askWebGlEarly()
    askWebGlEarly()
    expect(made).toHaveLength(1)
    expect(await webGlAnswer()).toBe(true)
    expect(made).toHaveLength(1)
    await webGlAnswer()
    expect(made).toHaveLength(2)
  })
})
