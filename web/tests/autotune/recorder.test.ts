// One recording step at a time against a fake PLC command: readings per signal, failed commands, reads that take
// longer than the tick, the one-hour ring, answers for a discarded session, and the checks before a start.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { OmronVariableValue } from '@/host/plc'
import {
  ALL_FAILED,
  CONTACT_FAILED,
  createRecorder,
  DEMO_ON_PAGE,
  INVALID_ADDRESS,
  NO_DESKTOP_SHELL,
  type RecorderDeps,
} from '@/features/autotune/recorder'
import { defaultSignalBindings, MAX_SAMPLES, STORAGE_KEYS } from '@/features/autotune/model'
import { scaled } from '../support/testTime'

type Reader = RecorderDeps['read']

/** A PLC that answers every name with `value(name)` after `delayMs`. */
const plcAnswering =
  (value: (name: string) => Partial<OmronVariableValue> | null, delayMs = 150): Reader =>
  (_ip, names) =>
    new Promise((resolve) =>
      setTimeout(
        () =>
          resolve(
            names.flatMap((name) => {
              const v = value(name)
              return v === null ? [] : [{ name, dataType: 'REAL', value: '1.5', readAtMs: 42, error: null, ...v }]
            }),
          ),
        delayMs,
      ),
    )

function recorderWith(read: Reader, extra: Partial<RecorderDeps> = {}) {
  const storage = new Map<string, string>()
  const recorder = createRecorder({
    read: vi.fn(read),
    hostAvailable: async () => true,
    confirm: async () => true,
    storage: { getItem: (k) => storage.get(k) ?? null, setItem: (k, v) => void storage.set(k, v) },
    now: () => Date.now(),
    newId: () => 'rec-1',
    ...extra,
  })
  return { recorder, storage }
}

const boundCount = defaultSignalBindings().filter((b) => b.tag).length

beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(1_700_000_000_000)
})
afterEach(() => {
  vi.useRealTimers()
})

describe('recordTick', () => {
  it('turns the answer into readings: numbers, TRUE, text, errors, missing names, shared tags', async () => {
    const { recorder } = recorderWith(
      plcAnswering((name) =>
        name === 'FQ_dX_HMI'
          ? { value: 'TRUE', dataType: 'BOOL' }
          : name === 'FQ_dY_HMI'
            ? { value: 'abc', dataType: 'STRING' }
            : name === 'FQ_dZ_HMI'
              ? null
              : name === 'FQ_PD_X_P_HMI'
                ? { value: null, dataType: null, error: 'Variabelen finnes ikke.' }
                : {},
      ),
    )
    recorder.bindings.value.find((b) => b.key === 'X.setpoint')!.tag = ' FQ_dX_HMI '
    await recorder.start()
    expect(recorder.recordingActive.value).toBe(true)
    await vi.advanceTimersByTimeAsync(200)
    const rec = recorder.recording.value!
    expect(rec).toMatchObject({ id: 'rec-1', source: 'plc', ip: '192.168.250.10', stoppedAt: null })
    expect(rec.bindings.find((b) => b.key === 'X.setpoint')!.tag).toBe('FQ_dX_HMI')
    const [sample] = rec.samples
    expect(sample.timestamp).toBe(1_700_000_000_000)
    expect(sample.completedAt).toBe(1_700_000_000_150)
    expect(Object.keys(sample.values)).toHaveLength(boundCount + 1)
    expect(sample.values['X.deviation']).toEqual({ value: 1, raw: 'TRUE', dataType: 'BOOL', readAtMs: 42, error: null })
    expect(sample.values['X.setpoint']).toEqual(sample.values['X.deviation'])
    expect(sample.values['Y.deviation']).toMatchObject({ value: null, raw: 'abc', error: 'Verdien er ikke numerisk' })
    expect(sample.values['Z.deviation']).toEqual({
      value: null,
      raw: null,
      dataType: null,
      readAtMs: null,
      error: 'Svar mangler',
    })
    expect(sample.values['PD.X.P']).toMatchObject({ value: null, error: 'Variabelen finnes ikke.' })
    expect(sample.values['X.speed']).toMatchObject({ value: 1.5, error: null })
    expect(recorder.warningLine.value).toBe('3 signaler kunne ikke leses. Nye leseforsøk fortsetter automatisk.')
  })

  it('asks for the distinct tags in binding order with the timeout in force', async () => {
    const read = vi.fn(plcAnswering(() => ({})))
    const { recorder } = recorderWith(read)
    recorder.bindings.value.find((b) => b.key === 'X.setpoint')!.tag = 'FQ_dX_HMI'
    recorder.timeoutSeconds.value = 7
    await recorder.start()
    const [ip, names, timeoutMs] = read.mock.calls[0]
    expect(ip).toBe('192.168.250.10')
    expect(names).toEqual([
      ...new Set(
        defaultSignalBindings()
          .filter((b) => b.tag)
          .map((b) => b.tag),
      ),
    ])
    expect(names).toHaveLength(boundCount)
    expect(timeoutMs).toBe(7000)
  })

  it('records a failed command as an error in every signal and goes on; the next good tick clears the warning', async () => {
    let fail = true
    const { recorder } = recorderWith((ip, names, t) =>
      fail ? Promise.reject('PLC-leseren er opptatt.') : plcAnswering(() => ({}))(ip, names, t),
    )
    await recorder.start()
    await vi.advanceTimersByTimeAsync(10)
    const failed = recorder.recording.value!.samples[0]
    expect(Object.values(failed.values)).toHaveLength(boundCount)
    expect(Object.values(failed.values).every((r) => r.error === 'PLC-leseren er opptatt.' && r.value === null)).toBe(
      true,
    )
    expect(recorder.warningLine.value).toBe(CONTACT_FAILED + 'PLC-leseren er opptatt.')
    expect(recorder.recordingActive.value).toBe(true)
    fail = false
    await vi.advanceTimersByTimeAsync(1200)
    expect(recorder.recording.value!.samples).toHaveLength(2)
    expect(recorder.warningLine.value).toBe('')
  })

  it('says so when no signal could be read', async () => {
    const { recorder } = recorderWith(plcAnswering(() => ({ value: null, error: 'CIP 0x05' })))
    await recorder.start()
    await vi.advanceTimersByTimeAsync(200)
    expect(recorder.warningLine.value).toBe(ALL_FAILED)
  })

  it('never overlaps reads: a 2.5 s PLC gives a sample about every 3 s and two skipped ticks per sample', async () => {
    const { recorder } = recorderWith(plcAnswering(() => ({}), 2500))
    await recorder.start()
    await vi.advanceTimersByTimeAsync(30_000)
    const rec = recorder.recording.value!
    expect(rec.samples).toHaveLength(10)
    expect(rec.samples[1].timestamp - rec.samples[0].timestamp).toBe(3000)
    expect(rec.skippedTicks).toBe(20)
  })

  it(
    'keeps one hour: the 3601st sample drops the oldest',
    async () => {
      const { recorder } = recorderWith(plcAnswering(() => ({}), 10))
      await recorder.start()
      await vi.advanceTimersByTimeAsync(MAX_SAMPLES * 1000 - 500)
      const full = recorder.recording.value!.samples
      expect(full).toHaveLength(MAX_SAMPLES)
      const oldest = full[0].timestamp
      await vi.advanceTimersByTimeAsync(1000)
      const after = recorder.recording.value!.samples
      expect(after).toHaveLength(MAX_SAMPLES)
      expect(after[0].timestamp).toBe(oldest + 1000)
    },
    scaled(60_000),
  )

  it('still appends the read that ran at a stop, continues the same recording, and drops an answer after the page closed', async () => {
    const { recorder } = recorderWith(plcAnswering(() => ({}), 500))
    await recorder.start()
    recorder.stop()
    expect(recorder.reading.value).toBe(true)
    expect(recorder.recording.value!.stoppedAt).toBe(1_700_000_000_000)
    await vi.advanceTimersByTimeAsync(600)
    // The read that ran when recording stopped is kept, and the stop time with it.
    expect(recorder.recording.value!.samples).toHaveLength(1)
    expect(recorder.recording.value!.stoppedAt).toBe(1_700_000_000_000)

    await recorder.start()
    expect(recorder.recording.value!.stoppedAt).toBeNull()
    recorder.stop()
    await vi.advanceTimersByTimeAsync(600)
    expect(recorder.recording.value!.samples).toHaveLength(2)

    await recorder.start()
    recorder.close()
    await vi.advanceTimersByTimeAsync(600)
    expect(recorder.recording.value!.samples).toHaveLength(2)
  })
})

describe('starting', () => {
  it.each([
    [
      'a public address',
      (r: ReturnType<typeof createRecorder>) => (r.choosePreset('custom'), r.setCustomAddress('8.8.8.8')),
      INVALID_ADDRESS,
    ],
    [
      'no bound signal',
      (r: ReturnType<typeof createRecorder>) => r.bindings.value.forEach((b) => (b.tag = '')),
      'Legg inn PLC-variablene under Innstillinger først.',
    ],
  ])('refuses %s before anything is read', async (_name, arrange, message) => {
    const read = vi.fn(plcAnswering(() => ({})))
    const { recorder } = recorderWith(read)
    arrange(recorder)
    await recorder.start()
    expect(recorder.errorLine.value).toBe(message)
    expect(read).not.toHaveBeenCalled()
    expect(recorder.recording.value).toBeNull()
  })

  it('opens the settings for a bad binding, refuses without the host and with a demo on the page', async () => {
    const read = vi.fn(plcAnswering(() => ({})))
    const { recorder } = recorderWith(read, { hostAvailable: async () => false })
    recorder.bindings.value[0].tag = 'bad name'
    await recorder.start()
    expect(recorder.settingsOpen.value).toBe(true)
    recorder.bindings.value[0].tag = 'FQ_dX_HMI'
    await recorder.start()
    expect(recorder.errorLine.value).toBe(NO_DESKTOP_SHELL)

    const { recorder: withDemo } = recorderWith(read)
    withDemo.showDemo()
    expect(withDemo.recording.value!.source).toBe('demo')
    await withDemo.start()
    expect(withDemo.errorLine.value).toBe(DEMO_ON_PAGE)
    expect(read).not.toHaveBeenCalled()
  })

  it('keeps its own address and bindings on continue, and saves the address in use', async () => {
    const { recorder, storage } = recorderWith(plcAnswering(() => ({})))
    recorder.choosePreset('custom')
    recorder.setCustomAddress(' 172.31.255.1 ')
    await recorder.start()
    await vi.advanceTimersByTimeAsync(200)
    recorder.stop()
    recorder.bindings.value[0].tag = 'Changed'
    await recorder.start()
    const rec = recorder.recording.value!
    expect(rec.ip).toBe('172.31.255.1')
    expect(rec.bindings[0].tag).toBe('FQ_dX_HMI')
    expect(storage.get(STORAGE_KEYS.plcIp)).toBe('172.31.255.1')
    expect(storage.get(STORAGE_KEYS.plcIpMode)).toBe('custom')
    expect(storage.get(STORAGE_KEYS.customIp)).toBe('172.31.255.1')
  })

  it('asks before a new session drops samples, and keeps them on a no', async () => {
    const answers = [false, true]
    const confirm = vi.fn(async () => answers.shift()!)
    const { recorder } = recorderWith(
      plcAnswering(() => ({})),
      { confirm },
    )
    recorder.showDemo()
    await recorder.newSession()
    expect(recorder.recording.value).not.toBeNull()
    await recorder.newSession()
    expect(recorder.recording.value).toBeNull()
    expect(confirm).toHaveBeenCalledTimes(2)
  })
})
