// The autotune page's recording: settings, start and continue with their checks, one PLC read a second that never
// overlaps the previous one, the one-hour ring of samples, stop, new session and the demo.
//
// The recording sits in a shallow ref and is replaced as a whole on every change: up to 3600 samples of 60
// readings must stay out of deep reactivity, and the charts redraw on the new object.
import { nextTick, ref, shallowRef } from 'vue'
import type { OmronVariableValue } from '@/host/plc'
import { createDemoRecording, DEMO_INFO } from './demo'
import {
  loadSettings,
  MAX_SAMPLES,
  PLC_PRESETS,
  saveAddress,
  saveBindings,
  saveTimeout,
  timeoutSecondsOf,
  validateBindings,
  isPrivatePlcAddress,
  parsePlcNumber,
  type AddressMode,
  type AutotuneRecording,
  type SettingsStorage,
  type SignalBinding,
  type SignalReading,
} from './model'

export const TICK_MS = 1000
export const SAMPLE_MEASURE = 'zelmo:autotune-sample'
export const INVALID_ADDRESS = 'Oppgi en gyldig IPv4-adresse til PLC-en.'
export const NO_DESKTOP_SHELL =
  'PLC-lesing er tilgjengelig i skrivebordsappen. Bruk demo for å prøve frontend i nettleseren.'
export const DEMO_ON_PAGE = 'Velg Ny økt før du kobler til en PLC.'
export const NOT_NUMERIC = 'Verdien er ikke numerisk'
export const NO_ANSWER = 'Svar mangler'
export const ALL_FAILED =
  'Ingen PLC-verdier kunne leses. Kontroller forbindelsen og variabelnavnene. Nye leseforsøk fortsetter automatisk.'
export const someFailed = (count: number) => `${count} signaler kunne ikke leses. Nye leseforsøk fortsetter automatisk.`
export const CONTACT_FAILED = 'Kontakt med PLC feilet. Nye leseforsøk fortsetter automatisk. '
export const NEW_SESSION_QUESTION =
  'Starte en ny økt? Måledata fra denne økten fjernes fra siden. Eksporter først hvis du vil beholde dem.'

export interface RecorderDeps {
  read(ip: string, names: string[], timeoutMs: number): Promise<OmronVariableValue[]>
  /** Whether the host's commands can be reached (the window, or serve mode). */
  hostAvailable(): Promise<boolean>
  /** Asks the new-session question; true to go on. */
  confirm(question: string): Promise<boolean>
  storage: SettingsStorage | null
  now?: () => number
  newId?: () => string
  /** Called when a recording starts or continues and on a new session: the analysis drops what it prepared. */
  onNewData?: () => void
  /** Called on a new session: the analysis drops its comment and preview too. */
  onNewSession?: () => void
}

const hostText = (error: unknown) =>
  typeof error === 'string' ? error : error instanceof Error ? error.message : String(error)

/** The readings of one answer, one per binding with a tag; bindings that share a tag share the value. */
export function readingsOf(bindings: SignalBinding[], answer: OmronVariableValue[]): Record<string, SignalReading> {
  const values: Record<string, SignalReading> = {}
  for (const binding of bindings) {
    if (!binding.tag) continue
    const v = answer.find((a) => a?.name === binding.tag)
    if (!v) {
      values[binding.key] = { value: null, raw: null, dataType: null, readAtMs: null, error: NO_ANSWER }
      continue
    }
    const number = parsePlcNumber(v.value)
    const raw =
      typeof v.value === 'string' ? v.value : v.value === null || v.value === undefined ? null : String(v.value)
    values[binding.key] = {
      value: v.error ? null : number,
      raw,
      dataType: v.dataType ?? null,
      readAtMs: typeof v.readAtMs === 'number' ? v.readAtMs : null,
      error: v.error ? v.error : number === null ? NOT_NUMERIC : null,
    }
  }
  return values
}

export function createRecorder(deps: RecorderDeps) {
  const now = deps.now ?? (() => Date.now())
  const newId = deps.newId ?? (() => crypto.randomUUID())
  const loaded = loadSettings(deps.storage)

  const mode = ref<AddressMode>(loaded.mode)
  const address = ref(loaded.address)
  const customAddress = ref(loaded.customAddress)
  const timeoutSeconds = ref(loaded.timeoutSeconds)
  const bindings = ref<SignalBinding[]>(loaded.bindings)
  const settingsOpen = ref(false)
  const settingsMessage = ref(loaded.settingsMessage)
  const recording = shallowRef<AutotuneRecording | null>(null)
  const recordingActive = ref(false)
  const reading = ref(false)
  const errorLine = ref('')
  const warningLine = ref('')
  const infoLine = ref('')
  let session = 0
  let closed = false
  let starting = false
  let timer: ReturnType<typeof setInterval> | undefined

  const clearLines = () => {
    errorLine.value = ''
    warningLine.value = ''
    infoLine.value = ''
  }

  function persistAddress() {
    if (mode.value === 'custom') customAddress.value = address.value.trim()
    saveAddress(deps.storage, mode.value, address.value, customAddress.value)
  }

  function choosePreset(id: AddressMode) {
    mode.value = id
    address.value = id === 'custom' ? customAddress.value : PLC_PRESETS.find((p) => p.id === id)!.ip
    persistAddress()
  }

  function setCustomAddress(text: string) {
    address.value = text
    persistAddress()
  }

  function commitTimeout() {
    timeoutSeconds.value = timeoutSecondsOf(timeoutSeconds.value)
    saveTimeout(deps.storage, timeoutSeconds.value)
  }

  function storeBindings() {
    settingsMessage.value = saveBindings(deps.storage, bindings.value)
  }

  function update(change: Partial<AutotuneRecording>) {
    if (recording.value) recording.value = { ...recording.value, ...change }
  }

  async function start() {
    clearLines()
    if (recordingActive.value || reading.value || starting) return
    if (!isPrivatePlcAddress(address.value)) {
      errorLine.value = INVALID_ADDRESS
      return
    }
    const problem = validateBindings(recording.value?.bindings ?? bindings.value)
    if (problem) {
      errorLine.value = problem
      settingsOpen.value = true
      return
    }
    starting = true
    let available: boolean
    try {
      available = await deps.hostAvailable()
    } finally {
      starting = false
    }
    if (closed || recordingActive.value || reading.value) return
    if (!available) {
      errorLine.value = NO_DESKTOP_SHELL
      return
    }
    if (recording.value?.source === 'demo') {
      errorLine.value = DEMO_ON_PAGE
      return
    }
    if (recording.value) update({ stoppedAt: null })
    else
      recording.value = {
        id: newId(),
        source: 'plc',
        ip: address.value.trim(),
        startedAt: now(),
        stoppedAt: null,
        bindings: bindings.value.map((b) => ({ ...b, tag: b.tag.trim() })),
        samples: [],
        skippedTicks: 0,
      }
    persistAddress()
    recordingActive.value = true
    deps.onNewData?.()
    timer = setInterval(() => void recordTick(), TICK_MS)
    void recordTick()
  }

  function append(values: Record<string, SignalReading>, timestamp: number) {
    const started = performance.now()
    const current = recording.value!
    const samples =
      current.samples.length >= MAX_SAMPLES ? current.samples.slice(1 - MAX_SAMPLES) : current.samples.slice()
    samples.push({ timestamp, completedAt: now(), values })
    recording.value = { ...current, samples }
    // One entry per sample, from the append to the charts' redraw, for the page benchmark.
    void nextTick(() => performance.measure(SAMPLE_MEASURE, { start: started }))
  }

  async function recordTick() {
    const current = recording.value
    if (!recordingActive.value || !current) return
    if (reading.value) {
      update({ skippedTicks: current.skippedTicks + 1 })
      return
    }
    const mySession = session
    const timestamp = now()
    reading.value = true
    const bound = current.bindings.filter((b) => b.tag)
    const names = [...new Set(bound.map((b) => b.tag))]
    const dropped = () => closed || session !== mySession || !recording.value
    try {
      const answer = await deps.read(current.ip, names, timeoutSeconds.value * 1000)
      if (dropped()) return
      const values = readingsOf(current.bindings, Array.isArray(answer) ? answer : [])
      append(values, timestamp)
      const failed = Object.values(values).filter((r) => r.error).length
      warningLine.value = failed === bound.length ? ALL_FAILED : failed > 0 ? someFailed(failed) : ''
    } catch (error) {
      if (dropped()) return
      const text = hostText(error)
      const values: Record<string, SignalReading> = {}
      for (const b of bound) values[b.key] = { value: null, raw: null, dataType: null, readAtMs: null, error: text }
      append(values, timestamp)
      warningLine.value = CONTACT_FAILED + text
    } finally {
      reading.value = false
    }
  }

  function stop() {
    recordingActive.value = false
    clearInterval(timer)
    timer = undefined
    update({ stoppedAt: now() })
  }

  function showDemo() {
    if (recording.value || recordingActive.value || reading.value) return
    clearLines()
    recording.value = createDemoRecording(now())
    infoLine.value = DEMO_INFO
  }

  /** "Ny økt"; `busy` tells whether the analysis is preparing or sending. */
  async function newSession(busy = false) {
    if (!recording.value || recordingActive.value || reading.value || busy) return
    if (recording.value.samples.length > 0 && !(await deps.confirm(NEW_SESSION_QUESTION))) return
    session++
    recording.value = null
    clearLines()
    deps.onNewData?.()
    deps.onNewSession?.()
  }

  /** The page's tab closed: answers that arrive later are dropped. */
  function close() {
    closed = true
    session++
    recordingActive.value = false
    reading.value = false
    clearInterval(timer)
    timer = undefined
  }

  return {
    mode,
    address,
    customAddress,
    timeoutSeconds,
    bindings,
    settingsOpen,
    settingsMessage,
    recording,
    recordingActive,
    reading,
    errorLine,
    warningLine,
    infoLine,
    choosePreset,
    setCustomAddress,
    commitTimeout,
    storeBindings,
    validate: () => validateBindings(bindings.value),
    start,
    recordTick,
    stop,
    showDemo,
    newSession,
    close,
    isClosed: () => closed,
    append,
  }
}

export type AutotuneRecorder = ReturnType<typeof createRecorder>
