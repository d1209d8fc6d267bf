import { describe, expect, it } from 'vitest'
import { norwegianDateTime } from '@/lib/dateTime'

describe('norwegianDateTime', () => {
  // Local times, so the expectations hold in every time zone.
  const at = new Date(2026, 11, 16, 9, 5, 42)
  it.each([
    ['short', '16.12.2026 kl. 09:05'],
    ['medium', '16. des. 2026 kl. 09:05'],
    ['long', '16. desember 2026 kl. 09:05'],
  ] as const)('writes the %s style as %j', (style, text) => {
    expect(norwegianDateTime(at, style)).toBe(text)
  })

  it.each([['ikke en dato'], [Number.NaN]])('gives null for %j', (value) => {
    expect(norwegianDateTime(value)).toBeNull()
  })
})
