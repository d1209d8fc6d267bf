import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { holdWhileTyping, TYPING_HOLD_MS } from '@/lib/typingHold'

describe('decorative motion while typing', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  const press = () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }))

  it('holds once at the first key, stays held while keys come, moves on once they stop, and ends with its stop', () => {
    const calls: string[] = []
    const stop = holdWhileTyping(
      () => calls.push('hold'),
      () => calls.push('resume'),
    )
    press()
    for (let i = 0; i < 5; i++) {
      vi.advanceTimersByTime(TYPING_HOLD_MS - 1)
      press()
    }
    expect(calls).toEqual(['hold'])
    vi.advanceTimersByTime(TYPING_HOLD_MS)
    expect(calls).toEqual(['hold', 'resume'])
    press()
    stop()
    press()
    vi.advanceTimersByTime(10 * TYPING_HOLD_MS)
    expect(calls).toEqual(['hold', 'resume', 'hold'])
  })
})
