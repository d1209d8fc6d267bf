import { describe, expect, it } from 'vitest'
import { norwegianDateText, norwegianDateTime, norwegianTimestampText } from '@/lib/dateTime'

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

describe('the service’s date texts', () => {
  it.each([
    [norwegianDateText, '2026-03-07', '07.03.2026'],
    [norwegianDateText, '2026-03-07T10:00:00Z', '2026-03-07T10:00:00Z'],
    [norwegianDateText, 'i går', 'i går'],
    [norwegianTimestampText, '2026-12-16 09:05:42', '16.12.2026 kl. 09:05'],
    [norwegianTimestampText, '2026-12-16T23:59', '16.12.2026 kl. 23:59'],
    [norwegianTimestampText, '2026-12-16 09:05:42.123', '16.12.2026 kl. 09:05'],
    [norwegianTimestampText, '2026-12-16T09:05:42Z', '2026-12-16T09:05:42Z'],
    [norwegianTimestampText, '', ''],
  ])('%o: %j reads %j', (write, text, shown) => {
    expect(write(text)).toBe(shown)
  })
})
