import { describe, expect, it } from 'vitest'
import { planWindow, type WindowSlot } from '@/lib/windowedList'

// A slot list written short: numbers are entries, strings "gap N" gaps of N pixels.
const short = (slots: WindowSlot[]) => slots.map((slot) => (slot.gap === undefined ? slot.index : `gap ${slot.gap}`))
const tall = (index: number) => (index === 3 ? 100 : 10)

describe('planWindow', () => {
  it.each([
    ['the visible span and gaps for the rest', 10, 25, 45, -1, ['gap 20', 2, 3, 4, 'gap 50']],
    ['an entry only touching the span is left out', 10, 20, 30, -1, ['gap 20', 2, 'gap 70']],
    ['a span before the list', 5, -500, -10, -1, ['gap 50']],
    ['a span past the list', 5, 900, 1200, -1, ['gap 50']],
    ['the whole list', 5, -10, 1000, -1, [0, 1, 2, 3, 4]],
    ['the pinned entry far above', 50, 300, 320, 1, ['gap 10', 1, 'gap 280', 30, 31, 'gap 180']],
    ['the pinned entry far below', 50, 0, 20, 40, [0, 1, 'gap 380', 40, 'gap 90']],
    ['the pinned entry next to the span joins it', 50, 100, 120, 12, ['gap 100', 10, 11, 12, 'gap 370']],
    ['the pinned entry inside the span', 50, 100, 120, 10, ['gap 100', 10, 11, 'gap 380']],
    ['a pinned entry no longer in the list', 5, 0, 20, 9, [0, 1, 'gap 30']],
    ['the pinned entry with nothing visible', 5, 900, 1000, 2, ['gap 20', 2, 'gap 20']],
    ['an empty list', 0, 0, 100, -1, []],
  ])('%s', (_, count, top, bottom, pinned, expected) => {
    expect(short(planWindow(count, () => 10, top, bottom, pinned))).toEqual(expected)
  })

  it('places entries by their own heights, so the gaps add up to the full list', () => {
    // Entries 0-2 end at 30, entry 3 runs to 130.
    expect(short(planWindow(10, tall, 100, 135, -1))).toEqual(['gap 30', 3, 4, 'gap 50'])
    for (const [top, bottom, pinned] of [
      [0, 40, -1],
      [120, 160, 0],
      [50, 60, 9],
    ]) {
      const slots = planWindow(10, tall, top, bottom, pinned)
      const total = slots.reduce((sum, slot) => sum + (slot.gap ?? tall(slot.index!)), 0)
      expect(total).toBe(190)
      expect(new Set(slots.map((slot) => slot.key)).size).toBe(slots.length)
    }
  })
})

describe('planWindow with heights in fractions of a pixel', () => {
  // Rows of rem-sized text: layout gives them heights in sixteenths of a pixel.
  const rowHeight = (index: number) => (index % 3 ? 76.1875 : 65)
  const exactTotal = (count: number) => Array.from({ length: count }, (_, i) => rowHeight(i)).reduce((a, b) => a + b, 0)

  it.each([
    ['at the top', 0, 600],
    ['in the middle', 12_000, 12_600],
    ['at the end, the last row rendered', 29_000, 31_000],
  ])('ends the list on a whole pixel %s, the rows where the full list has them', (_, top, bottom) => {
    const count = 401
    const slots = planWindow(count, rowHeight, top, bottom)
    let at = 0
    for (const slot of slots) {
      // Each rendered row starts where it would in the full list.
      if (slot.gap === undefined) expect(at).toBe(exactTotal(slot.index))
      at += slot.gap ?? rowHeight(slot.index)
    }
    expect(Number.isInteger(at)).toBe(true)
    expect(at - exactTotal(count)).toBeGreaterThanOrEqual(0)
    expect(at - exactTotal(count)).toBeLessThan(1)
  })
})

describe('planWindow names', () => {
  it('keeps the names two plans share in the same order, so no element has to move', () => {
    // A window moving down a list in steps, with a focused entry pinned near the top: the page patches each plan
    // into the previous one.
    let before = planWindow(300, () => 10, 0, 200, 40)
    for (let top = 30; top < 3000; top += 70) {
      const after = planWindow(300, () => 10, top, top + 200, 40)
      const kept = new Set(before.map((slot) => slot.key))
      const shared = after.map((slot) => slot.key).filter((key) => kept.has(key))
      const now = new Set(after.map((slot) => slot.key))
      expect(shared).toEqual(before.map((slot) => slot.key).filter((key) => now.has(key)))
      before = after
    }
  })
})
