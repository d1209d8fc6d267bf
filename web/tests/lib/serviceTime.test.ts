import { describe, expect, it } from 'vitest'
import { AGO_UNITS, howLongAgo, parseServiceTime, type AgeWords } from '@/lib/serviceTime'

// Local times are compared with the Date constructor's own local time, so the cases hold in every time zone.
describe('parseServiceTime', () => {
  it.each([
    ['the service form is local time', '2026-08-06 07:45:00', {}, new Date(2026, 7, 6, 7, 45).getTime()],
    ['with milliseconds', '2026-08-06 07:45:00.250', {}, new Date(2026, 7, 6, 7, 45, 0, 250).getTime()],
    [
      'the service form as UTC when asked',
      '2026-08-06 07:45:00',
      { blankFormIsUtc: true },
      Date.UTC(2026, 7, 6, 7, 45),
    ],
    ['ISO with a zone', '2026-08-06T07:45:00Z', {}, Date.UTC(2026, 7, 6, 7, 45)],
    ['ISO with a zone, UTC asked', '2026-08-06T09:45:00+02:00', { blankFormIsUtc: true }, Date.UTC(2026, 7, 6, 7, 45)],
    [
      'ISO without a zone is local',
      '2026-08-06T07:45:00',
      { blankFormIsUtc: true },
      new Date(2026, 7, 6, 7, 45).getTime(),
    ],
    ['a date alone is UTC midnight', '2026-08-06', {}, Date.UTC(2026, 7, 6)],
    ['unreadable', 'i går', {}, null],
    ['blank', '  ', {}, null],
    ['empty', '', {}, null],
    ['null', null, {}, null],
    ['a number is not a text', 1_700_000_000_000, {}, null],
  ])('%s', (_label, value, options, expected) => {
    expect(parseServiceTime(value, options)).toBe(expected)
  })
})

describe('howLongAgo', () => {
  const now = Date.UTC(2026, 5, 15, 12)
  const SEC = 1000
  const MIN = 60 * SEC
  const HOUR = 60 * MIN
  const DAY = 24 * HOUR
  const words: AgeWords = { underAMinute: 'nå', ...AGO_UNITS, weekOrOlder: (time) => `dato ${time}` }
  const counting: AgeWords = { ...words, underAMinute: (s) => `${s} sek siden`, weekOrOlder: undefined }

  it.each([
    ['in the future', -5 * MIN, words, 'nå'],
    ['just now', 0, words, 'nå'],
    ['59.999 s', MIN - 1, words, 'nå'],
    ['one minute', MIN, words, '1 min siden'],
    ['59 min 59 s', HOUR - SEC, words, '59 min siden'],
    ['one hour', HOUR, words, '1 t siden'],
    ['23 h 59 min', DAY - MIN, words, '23 t siden'],
    ['one day', DAY, words, '1 d siden'],
    ['6 d 23 h', 7 * DAY - HOUR, words, '6 d siden'],
    ['seven days: the time itself', 7 * DAY, words, `dato ${now - 7 * DAY}`],
    ['seconds counted when asked', 59 * SEC, counting, '59 sek siden'],
    ['the future counts as 0 s', -MIN, counting, '0 sek siden'],
    ['days go on without a week form', 30 * DAY, counting, '30 d siden'],
  ])('%s', (_label, age, given, expected) => {
    expect(howLongAgo(now - age, now, given)).toBe(expected)
  })
})
