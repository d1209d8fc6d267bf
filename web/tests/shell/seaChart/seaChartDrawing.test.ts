import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { useSeaChartCover } from '@/shell/seaChart/chartCover'
import { startSeaChart } from '@/shell/seaChart/seaChart'

interface Counter {
  calls: number
  byName?: Map<string, number>
  /** The stroke and fill colours set, in order. */
  colours?: string[]
}

// A 2D context that accepts every drawing call and counts them, each name apart too.
function fakeContext(counter: Counter): CanvasRenderingContext2D {
  const gradient = { addColorStop: () => undefined }
  return new Proxy({} as CanvasRenderingContext2D, {
    get: (_target, prop) =>
      prop === 'createRadialGradient'
        ? () => gradient
        : () => {
            counter.calls++
            counter.byName?.set(String(prop), (counter.byName.get(String(prop)) ?? 0) + 1)
          },
    set: (_target, prop, value) => {
      if (prop === 'strokeStyle' || prop === 'fillStyle') counter.colours?.push(String(value))
      return true
    },
  })
}

let resize: (() => void) | null
const observer = { observe: vi.fn(), disconnect: vi.fn() }

function canvas(counter: Counter): HTMLCanvasElement {
  const element = document.createElement('canvas')
  element.getContext = (() => fakeContext(counter)) as unknown as HTMLCanvasElement['getContext']
  element.getBoundingClientRect = () => ({ width: 1000, height: 600 }) as DOMRect
  return element
}

function preferReducedMotion(reduced: boolean): void {
  window.matchMedia = ((query: string) => ({
    matches: reduced && query.includes('reduce'),
  })) as typeof window.matchMedia
}

beforeEach(() => {
  resize = null
  observer.observe.mockClear()
  observer.disconnect.mockClear()
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(callback: () => void) {
        resize = callback
      }
      observe = observer.observe
      disconnect = observer.disconnect
    },
  )
  vi.stubGlobal(
    'requestAnimationFrame',
    vi.fn(() => 7),
  )
  vi.stubGlobal('cancelAnimationFrame', vi.fn())
})

afterEach(() => vi.unstubAllGlobals())

describe('sea chart drawing', () => {
  it('with reduced motion draws once at start and after each resize, and asks for no frames', () => {
    preferReducedMotion(true)
    const counter = { calls: 0 }
    const chart = startSeaChart(canvas(counter))
    const afterStart = counter.calls
    expect(afterStart).toBeGreaterThan(0)
    expect(requestAnimationFrame).not.toHaveBeenCalled()
    resize!()
    expect(counter.calls).toBeGreaterThan(afterStart)
    expect(requestAnimationFrame).not.toHaveBeenCalled()
    chart.stop()
    expect(observer.disconnect).toHaveBeenCalled()
  })

  it('animated, keeps one frame pending and cancels it on stop', () => {
    preferReducedMotion(false)
    const chart = startSeaChart(canvas({ calls: 0 }))
    expect(requestAnimationFrame).toHaveBeenCalledTimes(1)
    chart.stop()
    expect(cancelAnimationFrame).toHaveBeenCalledWith(7)
    expect(observer.disconnect).toHaveBeenCalled()
  })

  it('holds still while keys are pressed and asks for a frame again a moment after the last one', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    preferReducedMotion(false)
    const chart = startSeaChart(canvas({ calls: 0 }))
    for (let key = 0; key < 5; ++key) {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }))
      vi.advanceTimersByTime(100)
    }
    expect(cancelAnimationFrame).toHaveBeenCalledTimes(1)
    expect(requestAnimationFrame).toHaveBeenCalledTimes(1)
    vi.advanceTimersByTime(600)
    expect(requestAnimationFrame).toHaveBeenCalledTimes(2)
    chart.stop()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }))
    vi.advanceTimersByTime(1000)
    expect(requestAnimationFrame).toHaveBeenCalledTimes(2)
    vi.useRealTimers()
  })

  it('without a canvas or a 2D context draws nothing', () => {
    preferReducedMotion(false)
    expect(() => startSeaChart(null).stop()).not.toThrow()
    const element = document.createElement('canvas')
    element.getContext = (() => null) as unknown as HTMLCanvasElement['getContext']
    startSeaChart(element).stop()
    expect(requestAnimationFrame).not.toHaveBeenCalled()
  })

  it('draws the still chart into its layer once a size and palette, and each frame copies it', async () => {
    preferReducedMotion(false)
    const layer = { calls: 0 }
    vi.stubGlobal(
      'OffscreenCanvas',
      class {
        width = 0
        height = 0
        getContext = () => fakeContext(layer)
      },
    )
    const visible = { calls: 0, byName: new Map<string, number>() }
    const chart = startSeaChart(canvas(visible))
    const frame = vi.mocked(requestAnimationFrame).mock.calls[0]![0]
    const layerAfterStart = layer.calls
    expect(layerAfterStart).toBeGreaterThan(100)
    expect(visible.byName.get('drawImage')).toBe(1)

    // Later frames copy the layer and draw only what moves.
    const before = visible.calls
    frame(performance.now() + 16)
    frame(performance.now() + 32)
    expect(layer.calls).toBe(layerAfterStart)
    expect(visible.byName.get('drawImage')).toBe(3)
    expect((visible.calls - before) / 2).toBeLessThan(layerAfterStart)

    // A new size or a new palette draws the layer again.
    resize!()
    frame(performance.now() + 48)
    expect(layer.calls).toBe(2 * layerAfterStart)
    document.documentElement.style.setProperty('--primary', '10 80% 50%')
    await Promise.resolve()
    frame(performance.now() + 64)
    expect(layer.calls).toBe(3 * layerAfterStart)
    chart.stop()
    document.documentElement.style.removeProperty('--primary')
  })
})

describe('sea chart palette', () => {
  const NEW_PRIMARY = 'hsl(10 80% 50%)'
  afterEach(() => {
    document.documentElement.style.removeProperty('--primary')
    document.head.querySelector('style[data-test-palette]')?.remove()
  })

  const byInlineStyle = () => document.documentElement.style.setProperty('--primary', '10 80% 50%')
  const byStyleSheet = () =>
    document.head.append(
      Object.assign(document.createElement('style'), { textContent: ':root { --primary: 10 80% 50%; }' }),
    )

  it.each([
    ["the root's inline style", byInlineStyle],
    ['a style sheet added to the head', byStyleSheet],
  ])('a palette change by %s recolours the next frame; frames between changes read no style', async (_, change) => {
    preferReducedMotion(false)
    const visible: Counter = { calls: 0, colours: [] }
    const chart = startSeaChart(canvas(visible))
    const frame = vi.mocked(requestAnimationFrame).mock.calls[0]![0]
    const readStyle = vi.spyOn(window, 'getComputedStyle')
    frame(performance.now() + 16)
    frame(performance.now() + 32)
    expect(readStyle).not.toHaveBeenCalled()
    expect(visible.colours).not.toContain(NEW_PRIMARY)

    change()
    await Promise.resolve()
    visible.colours!.length = 0
    frame(performance.now() + 48)
    expect(visible.colours).toContain(NEW_PRIMARY)
    expect(visible.colours).not.toContain('hsl(195 85% 50%)')
    chart.stop()
    readStyle.mockRestore()
  })

  it('with reduced motion a palette change draws the still picture again at once, and not after stop', async () => {
    preferReducedMotion(true)
    const visible: Counter = { calls: 0, colours: [] }
    const chart = startSeaChart(canvas(visible))
    byInlineStyle()
    await Promise.resolve()
    expect(visible.colours).toContain(NEW_PRIMARY)
    expect(requestAnimationFrame).not.toHaveBeenCalled()

    chart.stop()
    const calls = visible.calls
    document.documentElement.style.setProperty('--primary', '20 80% 50%')
    await Promise.resolve()
    expect(visible.calls).toBe(calls)
  })
})

describe('sea chart under a page that covers it', () => {
  it('asks for no frames while covered, also when keys end meanwhile, and moves on when uncovered or the page goes', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    preferReducedMotion(false)
    const chart = startSeaChart(canvas({ calls: 0 }))
    const covering = ref(false)
    const page = effectScope()
    page.run(() => useSeaChartCover(covering))
    await nextTick()
    expect(requestAnimationFrame).toHaveBeenCalledTimes(1)

    covering.value = true
    await nextTick()
    expect(cancelAnimationFrame).toHaveBeenCalledWith(7)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }))
    vi.advanceTimersByTime(1000)
    expect(requestAnimationFrame).toHaveBeenCalledTimes(1)

    covering.value = false
    await nextTick()
    expect(requestAnimationFrame).toHaveBeenCalledTimes(2)
    covering.value = true
    await nextTick()
    page.stop()
    expect(requestAnimationFrame).toHaveBeenCalledTimes(3)
    chart.stop()
    vi.useRealTimers()
  })
})
