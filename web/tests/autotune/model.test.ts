// The autotune page's fixed signals, the settings it keeps on this machine, and its rules for addresses, names
// and values.
import { describe, expect, it } from 'vitest'
import {
  BINDINGS_LOAD_FAILED,
  BINDINGS_SAVE_FAILED,
  BINDINGS_SAVED,
  bindingsOfAxis,
  defaultSignalBindings,
  formatSignalValue,
  isPrivatePlcAddress,
  loadSettings,
  parsePlcNumber,
  saveBindings,
  STORAGE_KEYS,
  validateBindings,
} from '@/features/autotune/model'

function memoryStorage(items: Record<string, string> = {}) {
  const map = new Map(Object.entries(items))
  return {
    map,
    getItem: (key: string) => map.get(key) ?? null,
    setItem: (key: string, value: string) => void map.set(key, value),
  }
}

describe('the default bindings', () => {
  const bindings = defaultSignalBindings()

  it('holds 20 signals per axis in order, regulator tags from the HMI and "_XREG" only on X speed', () => {
    expect(bindings).toHaveLength(60)
    expect(new Set(bindings.map((b) => b.key)).size).toBe(60)
    expect(bindings.slice(0, 20).map((b) => b.key)).toEqual([
      'X.deviation',
      'X.speed',
      'X.wind',
      'X.pd',
      'X.pi',
      'X.setpoint',
      'PD.X.P',
      'PD.X.manualP',
      'PD.X.I',
      'PD.X.manualI',
      'PD.X.D',
      'PD.X.manualD',
      'PD.X.mode',
      'PI.X.P',
      'PI.X.manualP',
      'PI.X.I',
      'PI.X.manualI',
      'PI.X.D',
      'PI.X.manualD',
      'PI.X.mode',
    ])
    for (const axis of ['X', 'Y', 'Z'] as const) expect(bindingsOfAxis(bindings, axis)).toHaveLength(20)
    expect(bindings.filter((b) => b.tag.includes('_XREG')).map((b) => b.key)).toEqual(['X.speed'])
    const byKey = new Map(bindings.map((b) => [b.key, b]))
    expect(byKey.get('PD.X.P')).toEqual({ key: 'PD.X.P', label: 'PD · P(X)', tag: 'FQ_PD_X_P_HMI', unit: '', scale: 1 })
    expect(byKey.get('PI.Z.manualD')).toMatchObject({ label: 'PI · Man(Z) D', tag: '', scale: 1 })
    expect(byKey.get('PD.Y.mode')).toMatchObject({ label: 'PD · Modus Y (råverdi)', tag: '' })
    expect(byKey.get('Z.speed')).toMatchObject({ label: 'Z · Speed', tag: 'FQ_RateOfTurn_HMI', scale: 100 })
    expect(byKey.get('Z.wind')?.tag).toBe('FQ_AutoSpeedRegMV_HMI')
    expect(byKey.get('Y.setpoint')).toMatchObject({ label: 'Y · Setpoint', tag: '', scale: 1 })
    expect(bindings.every((b) => b.unit === '')).toBe(true)
  })
})

describe('loading the stored settings', () => {
  it.each([
    ['nothing stored', {}, 'fq', '192.168.250.10', ''],
    ['a VJK+ address without a mode', { [STORAGE_KEYS.plcIp]: '192.168.250.41' }, 'vjk', '192.168.250.41', ''],
    ['another address without a mode', { [STORAGE_KEYS.plcIp]: '10.0.0.5' }, 'custom', '10.0.0.5', '10.0.0.5'],
    [
      'a stored mode wins',
      { [STORAGE_KEYS.plcIp]: '10.0.0.5', [STORAGE_KEYS.plcIpMode]: 'fq', [STORAGE_KEYS.customIp]: '10.0.0.7' },
      'fq',
      '192.168.250.10',
      '10.0.0.7',
    ],
    ['an unknown mode is derived', { [STORAGE_KEYS.plcIpMode]: 'x' }, 'fq', '192.168.250.10', ''],
  ])('address: %s', (_name, items, mode, address, custom) => {
    expect(loadSettings(memoryStorage(items))).toMatchObject({ mode, address, customAddress: custom })
  })

  it.each([
    [undefined, 3],
    ['0', 3],
    ['61', 3],
    ['2.5', 3],
    ['x', 3],
    ['', 3],
    ['1', 1],
    ['60', 60],
  ])('timeout %s gives %i', (stored, seconds) => {
    const items: Record<string, string> = stored === undefined ? {} : { [STORAGE_KEYS.timeoutSeconds]: stored }
    expect(loadSettings(memoryStorage(items)).timeoutSeconds).toBe(seconds)
  })

  it('takes tag, unit and scale of known keys with valid fields, cut to their lengths; label stays', () => {
    const stored = [
      { key: 'X.deviation', label: 'Annet', tag: 'A'.repeat(300), unit: 'm'.repeat(30), scale: 50 },
      { key: 'X.speed', tag: 'Fart', unit: 'm/s', scale: 0 },
      { key: 'X.wind', tag: 'Vind', unit: 'm/s', scale: '2' },
      { key: 'X.pd', tag: 7, unit: '', scale: 1 },
      { key: 'X.pi', tag: 'Foerst', unit: '%', scale: 2 },
      { key: 'X.pi', tag: 'Andre', unit: '%', scale: 3 },
      { key: 'Q.unknown', tag: 'X', unit: '', scale: 1 },
      null,
      'text',
    ]
    const loaded = loadSettings(memoryStorage({ [STORAGE_KEYS.bindings]: JSON.stringify(stored) }))
    const byKey = new Map(loaded.bindings.map((b) => [b.key, b]))
    expect(byKey.get('X.deviation')).toEqual({
      key: 'X.deviation',
      label: 'X · Deviation',
      tag: 'A'.repeat(240),
      unit: 'm'.repeat(20),
      scale: 50,
    })
    // A bad scale or a tag that is not text keeps the default entry whole.
    expect(byKey.get('X.speed')).toMatchObject({ tag: 'HMI_FQ_X_Speed_Filtered_XREG', scale: 100, unit: '' })
    expect(byKey.get('X.wind')).toMatchObject({ tag: 'FQ_Wind_FF_X_HMI', scale: 100 })
    expect(byKey.get('X.pd')?.tag).toBe('FQ_PD_X_MV_HMI')
    expect(byKey.get('X.pi')).toMatchObject({ tag: 'Foerst', scale: 2 })
    expect(loaded.bindings).toHaveLength(60)
    expect(loaded.settingsMessage).toBe('')
  })

  it('keeps the defaults with a message for unparsable JSON, and works when storage throws', () => {
    const loaded = loadSettings(memoryStorage({ [STORAGE_KEYS.bindings]: '[{' }))
    expect(loaded.settingsMessage).toBe(BINDINGS_LOAD_FAILED)
    expect(loaded.bindings).toEqual(defaultSignalBindings())
    const broken = {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('denied')
      },
    }
    expect(loadSettings(broken)).toMatchObject({ mode: 'fq', timeoutSeconds: 3, settingsMessage: '' })
    expect(saveBindings(broken, defaultSignalBindings())).toBe(BINDINGS_SAVE_FAILED)
  })

  it('saves valid bindings so that they load again', () => {
    const storage = memoryStorage()
    const bindings = defaultSignalBindings()
    bindings[0].unit = 'm'
    expect(saveBindings(storage, bindings)).toBe(BINDINGS_SAVED)
    expect(loadSettings(storage).bindings[0].unit).toBe('m')
    expect(
      saveBindings(
        storage,
        bindings.map((b) => ({ ...b, tag: ' ' })),
      ),
    ).toBe('Legg inn PLC-variablene under Innstillinger først.')
  })
})

describe('rules', () => {
  it.each([
    ['192.168.250.10', true],
    ['172.31.255.1', true],
    ['172.16.0.1', true],
    ['10.0.0.5', true],
    [' 10.0.0.5 ', true],
    ['192.168.0.010', false],
    ['127.0.0.1', false],
    ['8.8.8.8', false],
    ['172.32.0.1', false],
    ['172.15.0.1', false],
    ['192.169.0.1', false],
    ['10.0.0.256', false],
    ['10.0.0', false],
    ['10.0.0.1.2', false],
    ['10.0.0.+1', false],
    ['', false],
  ])('address %j is accepted: %s', (text, accepted) => {
    expect(isPrivatePlcAddress(text)).toBe(accepted)
  })

  it('validates the bound signals, first problem wins', () => {
    const cut = (change: (b: ReturnType<typeof defaultSignalBindings>) => void) => {
      const bindings = defaultSignalBindings()
      change(bindings)
      return validateBindings(bindings)
    }
    expect(cut(() => {})).toBeNull()
    expect(cut((bs) => bs.forEach((b) => (b.tag = '  ')))).toBe('Legg inn PLC-variablene under Innstillinger først.')
    expect(
      cut((bs) =>
        bs.forEach((b) => b.key.includes('.') && /\.(deviation|speed|wind|pd|pi)$/.test(b.key) && (b.tag = '')),
      ),
    ).toBe('Koble til minst ett kurvesignal.')
    expect(cut((bs) => (bs[1].scale = 0))).toBe('Skala må være større enn null: X · Speed.')
    expect(cut((bs) => (bs[2].tag = 'FQ Wind'))).toBe('Ugyldig variabelnavn: X · Wind.')
    expect(cut((bs) => (bs[2].tag = 'A'.repeat(241)))).toBe('Ugyldig variabelnavn: X · Wind.')
    expect(cut((bs) => (bs[2].tag = ' Pumpe[2,3].Navn '))).toBeNull()
    expect(cut((bs) => ((bs[1].scale = Number.NaN), (bs[0].tag = '1abc')))).toBe('Ugyldig variabelnavn: X · Deviation.')
  })

  it.each([
    ['TRUE', 1],
    ['FALSE', 0],
    ['true', null],
    ['12.5', 12.5],
    ['-0.25', -0.25],
    ['4294967296', 4294967296],
    [' 7 ', 7],
    ['abc', null],
    ['', null],
    ['  ', null],
    ['NaN', null],
    ['inf', null],
    ['0x10', null],
    [null, null],
    [undefined, null],
  ])('parsePlcNumber(%j) is %j', (text, value) => {
    expect(parsePlcNumber(text)).toBe(value)
  })

  it.each([
    [null, '—'],
    [undefined, '—'],
    [Number.NaN, '—'],
    [0, '0'],
    [-17, '−17'],
    [0.4005, '0,401'],
    [1234.5, '1 234,5'],
  ])('formatSignalValue(%j) is %j', (value, text) => {
    expect(formatSignalValue(value).replace(/\u00a0/g, ' ')).toBe(text)
  })
})
