import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { OmronVariableValue } from '@/host/plc'

const plc = vi.hoisted(() => ({ readOmronVariables: vi.fn() }))
vi.mock('@/host/plc', () => plc)

const {
  ALL_FAILED_TEXT,
  VARIABLES_KEY_PREFIX,
  loadVariableList,
  readingStatus,
  rejectNameReason,
  saveVariableList,
  useHostVariables,
} = await import('@/features/network/useHostVariables')

const IP = '192.168.250.10'
const KEY = VARIABLES_KEY_PREFIX + IP
const value = (name: string, v: string | null, error: string | null = null, readAtMs = 1000): OmronVariableValue => ({
  name,
  dataType: v === null ? null : 'REAL',
  value: v,
  readAtMs,
  error,
})

describe('the stored list', () => {
  const many = (n: number) => JSON.stringify(Array.from({ length: n }, (_, i) => `V${i}`))
  it.each([
    ['no key', null, 64 - 64, ''],
    ['64 names', many(64), 64, ''],
    ['65 names', many(65), 0, 'Den lagrede variabellisten kunne ikke lastes.'],
    ['a number in it', '["A", 5]', 0, 'Den lagrede variabellisten kunne ikke lastes.'],
    ['a name of 241 characters', JSON.stringify(['x'.repeat(241)]), 0, 'Den lagrede variabellisten kunne ikke lastes.'],
    ['an object', '{"0":"A"}', 0, 'Den lagrede variabellisten kunne ikke lastes.'],
    ['not JSON', '[A', 0, 'Den lagrede variabellisten kunne ikke lastes.'],
  ])('%s', (_why, stored, count, message) => {
    const loaded = loadVariableList(IP, { getItem: (k) => (k === KEY ? stored : null) })
    expect([loaded.names.length, loaded.message]).toEqual([count, message])
  })

  it('drops repeats, keeps the first, and does not test stored names against the rule again', () => {
    const stored = JSON.stringify(['B', 'A', 'B', '1 gammel'])
    expect(loadVariableList(IP, { getItem: () => stored })).toEqual({ names: ['B', 'A', '1 gammel'], message: '' })
  })

  it('says where it saved, or that it could not', () => {
    const written: Record<string, string> = {}
    expect(saveVariableList(IP, ['A'], { setItem: (k, v) => (written[k] = v) })).toBe(
      'Listen er lagret for 192.168.250.10.',
    )
    expect(written).toEqual({ [KEY]: '["A"]' })
    const refuse = {
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError')
      },
    }
    expect(saveVariableList(IP, ['A'], refuse)).toBe('Listen kan brukes nå, men kunne ikke lagres til neste gang.')
  })
})

describe('adding a name', () => {
  const bad = 'Oppgi et gyldig variabelnavn, strukturmedlem eller array-indeks.'
  it.each([
    ['Motor.Speed', null],
    ['Values[0]', null],
    ['A.B[1,2].C', null],
    ['1Motor', bad],
    ['Motor..Speed', bad],
    ['Values[]', bad],
    ['Values[-1]', bad],
    ['Motor Speed', bad],
    ['', bad],
    ['A'.repeat(241), bad],
    ['Existing', 'Variabelen finnes allerede i listen.'],
    ['existing', null],
  ])('%j', (name, reason) => {
    expect(rejectNameReason(['Existing'], name)).toBe(reason)
  })

  it('refuses any name once the list holds 64', () => {
    const full = Array.from({ length: 64 }, (_, i) => `V${i}`)
    expect(rejectNameReason(full, 'Ny')).toBe('Maksimalt 64 variabler per liste.')
  })
})

describe('the status cell', () => {
  it.each([
    [undefined, '', { text: 'Ikke lest', failed: false }],
    [value('A', '12.5'), '', { text: 'Lest', failed: false }],
    [value('A', '12.5', 'CIP 0x05'), '', { text: 'Forrige verdi · CIP 0x05', failed: true }],
    [value('A', null, 'CIP 0x05'), '', { text: 'CIP 0x05', failed: true }],
    [value('A', '12.5'), 'En PLC-lesing pågår allerede.', { text: 'Forrige verdi · Lesing feilet', failed: true }],
    [undefined, 'Tidsavbrudd', { text: 'Lesing feilet', failed: true }],
  ])('%j with round error %j', (reading, roundError, cell) => {
    expect(readingStatus(reading, roundError)).toEqual(cell)
  })
})

describe('read rounds', () => {
  beforeEach(() => {
    vi.useFakeTimers()
    vi.setSystemTime(0)
    localStorage.clear()
    plc.readOmronVariables.mockReset()
  })
  afterEach(() => vi.useRealTimers())

  /** A dialog for IP with the given list, whose reads take `readMs` and answer with `answer`. */
  function dialog(names: string[], readMs: number, answer: (call: number) => OmronVariableValue[] | Error | string) {
    localStorage.setItem(KEY, JSON.stringify(names))
    const starts: number[] = []
    plc.readOmronVariables.mockImplementation(
      () =>
        new Promise((resolve, reject) => {
          starts.push(Date.now())
          const reply = answer(starts.length)
          setTimeout(() => (Array.isArray(reply) ? resolve(reply) : reject(reply)), readMs)
        }),
    )
    return { vars: useHostVariables(IP), starts }
  }

  it('starts rounds 8 s apart with a 5 s pause and a 3 s read, keeps the last value on a failure, stops on request', async () => {
    const { vars, starts } = dialog(['Motor.Speed', 'Ok'], 3000, (n) => [
      n === 2 ? value('Motor.Speed', null, 'Tidsavbrudd', 0) : value('Motor.Speed', `${n}`, null, n),
      value('Ok', 'TRUE'),
    ])
    vars.pauseSeconds.value = 5
    vars.startAutoRead()
    await vi.advanceTimersByTimeAsync(3000)
    expect(vars.readings.value['Motor.Speed']).toMatchObject({ value: '1', readAtMs: 1 })
    await vi.advanceTimersByTimeAsync(8000)
    expect(vars.readings.value['Motor.Speed']).toMatchObject({
      value: '1',
      dataType: 'REAL',
      readAtMs: 1,
      error: 'Tidsavbrudd',
    })
    expect(readingStatus(vars.readings.value['Motor.Speed'], vars.roundError.value).text).toBe(
      'Forrige verdi · Tidsavbrudd',
    )
    await vi.advanceTimersByTimeAsync(16_000)
    expect(vars.readings.value['Motor.Speed']).toMatchObject({ value: '4', error: null })
    expect(starts).toEqual([0, 8000, 16_000, 24_000])
    vars.stopAutoRead()
    await vi.advanceTimersByTimeAsync(30_000)
    expect(starts).toHaveLength(4)
    expect(vars.autoRead.value).toBe(false)
  })

  it.each([
    {
      why: 'the host is busy with another read',
      answer: () => 'En PLC-lesing pågår allerede. Prøv igjen om litt.',
      roundError: 'En PLC-lesing pågår allerede. Prøv igjen om litt.',
    },
    {
      why: 'every variable of the round failed',
      answer: () => [value('A', null, 'CIP 0x05'), value('B', null, 'CIP 0x05')],
      roundError: ALL_FAILED_TEXT,
    },
  ])('ends automatic reading when $why', async ({ answer, roundError }) => {
    const { vars, starts } = dialog(['A', 'B'], 100, answer)
    vars.startAutoRead()
    await vi.advanceTimersByTimeAsync(10_000)
    expect(starts).toHaveLength(1)
    expect(vars.autoRead.value).toBe(false)
    expect(vars.roundError.value).toBe(roundError)
  })

  it('goes on when only some variables fail', async () => {
    const { vars, starts } = dialog(['A', 'B'], 100, () => [value('A', '1'), value('B', null, 'CIP 0x05')])
    vars.startAutoRead()
    await vi.advanceTimersByTimeAsync(4500)
    expect(starts).toEqual([0, 2100, 4200])
    expect(vars.roundError.value).toBe('')
  })

  it('drops the answer of a round running when the dialog closes, and starts no further round', async () => {
    const { vars, starts } = dialog(['A'], 3000, () => [value('A', '7')])
    vars.startAutoRead()
    await vi.advanceTimersByTimeAsync(1000)
    vars.close()
    await vi.advanceTimersByTimeAsync(20_000)
    expect(starts).toHaveLength(1)
    expect(vars.readings.value).toEqual({})
    expect(vars.reading.value).toBe(false)
  })

  it('stops automatic reading when the document is hidden, finishing the round, and does not restart when shown', async () => {
    const { vars, starts } = dialog(['A'], 1000, () => [value('A', '7')])
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden')
    vars.startAutoRead()
    document.dispatchEvent(new Event('visibilitychange'))
    await vi.advanceTimersByTimeAsync(1000)
    expect(vars.readings.value.A).toMatchObject({ value: '7' })
    visibility.mockReturnValue('visible')
    document.dispatchEvent(new Event('visibilitychange'))
    await vi.advanceTimersByTimeAsync(10_000)
    expect(starts).toHaveLength(1)
    expect(vars.autoRead.value).toBe(false)
    visibility.mockRestore()
    vars.close()
  })

  it('edits only while no round runs, and saves each change', async () => {
    const { vars } = dialog(['A'], 1000, () => [value('A', '7')])
    void vars.readRound()
    vars.newName.value = 'B'
    vars.addName()
    vars.removeName('A')
    expect(vars.names.value).toEqual(['A'])
    await vi.advanceTimersByTimeAsync(1000)
    vars.addName()
    expect(vars.names.value).toEqual(['A', 'B'])
    expect(vars.newName.value).toBe('')
    vars.removeName('A')
    expect(vars.readings.value).toEqual({})
    expect(JSON.parse(localStorage.getItem(KEY)!)).toEqual(['B'])
    expect(vars.storageMessage.value).toBe('Listen er lagret for 192.168.250.10.')
    vars.close()
  })
})
