import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { SEARCH_SETTLE_MS, useSettledText } from '@/lib/settledText'

describe('useSettledText', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('follows a burst of keys once, after the typing pauses, with the last text', async () => {
    const field = ref('')
    const scope = effectScope()
    const settled = scope.run(() => useSettledText(field))!
    for (const text of ['s', 'sk', 'ski', 'skip']) {
      field.value = text
      vi.advanceTimersByTime(SEARCH_SETTLE_MS - 1)
      expect(settled.value).toBe('')
    }
    vi.advanceTimersByTime(1)
    expect(settled.value).toBe('skip')
    scope.stop()
  })

  it('reaches an emptied field at once and drops the pending text', async () => {
    const field = ref('båt')
    const scope = effectScope()
    const settled = scope.run(() => useSettledText(field))!
    expect(settled.value).toBe('båt')
    field.value = 'båte'
    field.value = '  '
    expect(settled.value).toBe('  ')
    vi.advanceTimersByTime(SEARCH_SETTLE_MS * 2)
    expect(settled.value).toBe('  ')
    await nextTick()
    scope.stop()
  })

  it('sets nothing after its scope ended', () => {
    const field = ref('')
    const scope = effectScope()
    const settled = scope.run(() => useSettledText(field))!
    field.value = 'x'
    scope.stop()
    vi.advanceTimersByTime(SEARCH_SETTLE_MS * 2)
    expect(settled.value).toBe('')
  })
})
