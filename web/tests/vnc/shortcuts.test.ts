import { describe, expect, it } from 'vitest'
import { buildDotCursor } from '@/features/vnc/dotCursor'
import {
  builtInVncShortcuts,
  isValidVncIpv4,
  isValidVncPort,
  readStoredVncShortcuts,
  shortcutAddressText,
  shortcutsInProfile,
  vncProfiles,
} from '@/features/vnc/shortcuts'

describe('the built-in shortcuts', () => {
  it('are the 45 HMI rows in 13 profiles, in table order, with the engine-room rename', () => {
    const counts = new Map<string, number>()
    for (const s of builtInVncShortcuts) counts.set(s.profile, (counts.get(s.profile) ?? 0) + 1)
    expect([...counts]).toEqual([
      ['DOLV', 7],
      ['FQ', 2],
      ['FQ Gammel', 1],
      ['NUV', 1],
      ['NUV DNV', 4],
      ['NUV DNV 2.0', 4],
      ['VJK/LMX', 6],
      ['VJK - ABS', 4],
      ['Dekksutstyr', 1],
      ['HPU', 2],
      ['Winch', 5],
      ['Styremaskin', 4],
      ['Custom', 4],
    ])
    const at250_3 = builtInVncShortcuts.filter((s) => s.ip === '192.168.250.3')
    expect(at250_3.map((s) => [s.id, s.name])).toEqual([
      ['NUV DNV:192.168.250.3', 'HMI Motorrom'],
      ['NUV DNV 2.0:192.168.250.3', 'Backup HMI'],
    ])
    expect(builtInVncShortcuts.every((s) => s.port === 5900 && s.custom === undefined)).toBe(true)
  })

  it.each([
    ['DOLV', 'cs1', [['HMI CS1', '192.168.251.11']]],
    ['NUV DNV', '250.3', [['HMI Motorrom', '192.168.250.3']]],
    ['NUV DNV', '  MOTOR ', [['HMI Motorrom', '192.168.250.3']]],
  ])('search in %s for "%s"', (profile, search, expected) => {
    expect(shortcutsInProfile(builtInVncShortcuts, profile, search).map((s) => [s.name, s.ip])).toEqual(expected)
  })
})

describe('the stored list', () => {
  const entry = { id: 'custom:a', profile: 'P', name: 'N', ip: ' 10.0.0.5 ', port: 5901, custom: true }
  it.each([
    ['a valid entry, its repeat and a non-"custom:" id', JSON.stringify([entry, entry, { ...entry, id: 'x' }]), 1],
    [
      'blank name, bad address, bad port, not an object',
      JSON.stringify([
        { ...entry, name: ' ' },
        { ...entry, id: 'custom:b', ip: '0.1.2.3' },
        { ...entry, id: 'custom:c', port: 0 },
        7,
        null,
      ]),
      0,
    ],
    ['text that is not JSON', '{nope', 0],
    ['JSON that is not an array', '{"id":"custom:a"}', 0],
    ['nothing stored', null, 0],
  ])('%s', (_case, text, kept) => {
    const saved = readStoredVncShortcuts(text)
    expect(saved).toHaveLength(kept)
    if (kept === 0) return
    expect(saved[0]).toEqual({ id: 'custom:a', profile: 'P', name: 'N', ip: '10.0.0.5', port: 5901, custom: true })
    const all = [...builtInVncShortcuts, ...saved]
    expect(vncProfiles(all)).toHaveLength(14)
    expect(vncProfiles(all).at(-1)).toBe('P')
    expect(shortcutsInProfile(all, 'P', '').map(shortcutAddressText)).toEqual(['10.0.0.5:5901'])
  })
})

describe('the address and port rules', () => {
  it.each([
    ['192.168.250.3', true],
    [' 10.0.0.5 ', true],
    ['223.255.255.255', true],
    ['192.168.250.03', false],
    ['0.1.2.3', false],
    ['224.0.0.1', false],
    ['256.1.1.1', false],
    ['1.2.3', false],
    ['1.2.3.4.5', false],
    ['::1', false],
    ['', false],
  ])('%s is %s', (ip, valid) => expect(isValidVncIpv4(ip)).toBe(valid))

  it.each([
    [5900, true],
    [1, true],
    [65535, true],
    [0, false],
    [65536, false],
    [59.5, false],
    [Number.NaN, false],
  ])('port %s is %s', (port, valid) => expect(isValidVncPort(port)).toBe(valid))
})

describe('the dot cursor', () => {
  it('is 21 × 21 RGBA with its hotspot in the middle, blue centre, dark rim, transparent outside', () => {
    const cursor = buildDotCursor()
    expect([cursor.w, cursor.h, cursor.hotx, cursor.hoty, cursor.rgbaPixels.length]).toEqual([21, 21, 10, 10, 1764])
    const pixel = (r: number, c: number) => Array.from(cursor.rgbaPixels.slice((r * 21 + c) * 4, (r * 21 + c) * 4 + 4))
    expect(pixel(10, 10)).toEqual([23, 50, 98, 255])
    expect(pixel(1, 10)).toEqual([15, 23, 42, 255])
    for (const [r, c] of [
      [0, 10],
      [0, 0],
      [0, 20],
      [20, 0],
      [20, 20],
    ] as const)
      expect(pixel(r, c)).toEqual([0, 0, 0, 0])
    // Lighter towards the top left.
    expect(pixel(7, 7)[2]!).toBeGreaterThan(pixel(13, 13)[2]!)
  })
})
