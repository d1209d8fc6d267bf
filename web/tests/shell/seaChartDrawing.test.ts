import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startSeaChart } from '@/shell/seaChart/seaChart'

// A 2D context that accepts every drawing call and counts them.
function fakeContext(counter: { calls: number }): CanvasRenderingContext2D {
  const gradient = { addColorStop: () => undefined }
  return new Proxy({} as CanvasRenderingContext2D, {
    get: (_target, prop) => (prop === 'createRadialGradient' ? () => gradient : () => void counter.calls++),
    set: () => true,
  })
}

let resize: (() => void) | null
const observer = { observe: vi.fn(), disconnect: vi.fn() }

function canvas(counter: { calls: number }): HTMLCanvasElement {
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

  it('without a canvas or a 2D context draws nothing', () => {
    preferReducedMotion(false)
    expect(() => startSeaChart(null).stop()).not.toThrow()
    const element = document.createElement('canvas')
    element.getContext = (() => null) as unknown as HTMLCanvasElement['getContext']
    startSeaChart(element).stop()
    expect(requestAnimationFrame).not.toHaveBeenCalled()
  })
})
