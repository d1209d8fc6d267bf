// The autotune page's signals: the three regulator axes, their curves and regulator terms, the PLC variable each
// signal is read from, the settings kept on this machine, and the rules for addresses, names and values.
import { PLC_VARIABLE_NAME_MAX_LENGTH, plcVariableNamePattern } from '@/lib/plcVariableName'

export const AXES = ['X', 'Y', 'Z'] as const
export type Axis = (typeof AXES)[number]
export const AXIS_NAMES: Record<Axis, string> = { X: 'Longships', Y: 'Cross ships', Z: 'Rotation' }

export const CURVES = [
  { id: 'deviation', label: 'Deviation', color: '#de242c' },
  { id: 'speed', label: 'Speed', color: '#008dd2' },
  { id: 'wind', label: 'Wind', color: '#ff00ff' },
  { id: 'pd', label: 'PD', color: '#fceb32' },
  { id: 'pi', label: 'PI', color: '#00cc26' },
] as const
export type CurveId = (typeof CURVES)[number]['id']

export const REGULATORS = ['PD', 'PI'] as const
export type Regulator = (typeof REGULATORS)[number]
export const TERMS = ['P', 'I', 'D'] as const
export type Term = (typeof TERMS)[number]

export interface SignalBinding {
  key: string
  label: string
  /** PLC variable name; empty = not connected. */
  tag: string
  unit: string
  scale: number
}

export interface SignalReading {
  value: number | null
  raw: string | null
  dataType: string | null
  readAtMs: number | null
  error: string | null
}

export interface AutotuneSample {
  /** Page clock when the read was started. */
  timestamp: number
  /** Page clock when its answer was processed. */
  completedAt: number
  /** One entry per binding with a tag, by binding key. */
  values: Record<string, SignalReading>
}

export interface AutotuneRecording {
  id: string
  source: 'plc' | 'demo'
  ip: string
  startedAt: number
  stoppedAt: number | null
  bindings: SignalBinding[]
  /** Oldest first, at most MAX_SAMPLES. */
  samples: AutotuneSample[]
  skippedTicks: number
}

/** One hour at one sample a second. */
export const MAX_SAMPLES = 3600
export const UNIT_MAX_LENGTH = 20
export const CHART_WINDOWS = [60, 300, 600] as const
export type ChartWindow = (typeof CHART_WINDOWS)[number]

const DEFAULT_CURVE_TAGS: Record<Axis, Record<CurveId, string>> = {
  X: {
    deviation: 'FQ_dX_HMI',
    speed: 'HMI_FQ_X_Speed_Filtered_XREG',
    wind: 'FQ_Wind_FF_X_HMI',
    pd: 'FQ_PD_X_MV_HMI',
    pi: 'FQ_PI_X_MV_HMI',
  },
  Y: {
    deviation: 'FQ_dY_HMI',
    speed: 'HMI_FQ_Y_Speed_Filtered',
    wind: 'FQ_Wind_FF_Y_HMI',
    pd: 'FQ_PD_Y_MV_HMI',
    pi: 'FQ_PI_Y_MV_HMI',
  },
  Z: {
    deviation: 'FQ_dZ_HMI',
    speed: 'FQ_RateOfTurn_HMI',
    wind: 'FQ_AutoSpeedRegMV_HMI',
    pd: 'FQ_PD_Z_MV_HMI',
    pi: 'FQ_PI_Z_MV_HMI',
  },
}

export const curveKey = (axis: Axis, curve: CurveId) => `${axis}.${curve}`
export const setpointKey = (axis: Axis) => `${axis}.setpoint`
export const regulatorKey = (regulator: Regulator, axis: Axis, term: Term) => `${regulator}.${axis}.${term}`

/** The 60 default signals, 20 per axis in the order X, Y, Z. */
export function defaultSignalBindings(): SignalBinding[] {
  const bindings: SignalBinding[] = []
  for (const axis of AXES) {
    for (const curve of CURVES) {
      bindings.push({
        key: curveKey(axis, curve.id),
        label: `${axis} · ${curve.label}`,
        tag: DEFAULT_CURVE_TAGS[axis][curve.id],
        unit: '',
        scale: 100,
      })
    }
    bindings.push({ key: setpointKey(axis), label: `${axis} · Setpoint`, tag: '', unit: '', scale: 1 })
    for (const regulator of REGULATORS) {
      for (const term of TERMS) {
        bindings.push({
          key: regulatorKey(regulator, axis, term),
          label: `${regulator} · ${term}(${axis})`,
          tag: `FQ_${regulator}_${axis}_${term}_HMI`,
          unit: '',
          scale: 1,
        })
        bindings.push({
          key: `${regulator}.${axis}.manual${term}`,
          label: `${regulator} · Man(${axis}) ${term}`,
          tag: '',
          unit: '',
          scale: 1,
        })
      }
      bindings.push({
        key: `${regulator}.${axis}.mode`,
        label: `${regulator} · Modus ${axis} (råverdi)`,
        tag: '',
        unit: '',
        scale: 1,
      })
    }
  }
  return bindings
}

/** The bindings of one axis: keys that begin with the axis letter and a dot, or hold it between dots. */
export function bindingsOfAxis(bindings: SignalBinding[], axis: Axis): SignalBinding[] {
  return bindings.filter((b) => b.key.startsWith(`${axis}.`) || b.key.includes(`.${axis}.`))
}

export const isCurveKey = (key: string) => CURVES.some((c) => key.endsWith(`.${c.id}`))

// ---- settings kept on this machine

export const STORAGE_KEYS = {
  bindings: 'zelmo:fq-autotune:bindings:v1',
  plcIp: 'zelmo:fq-autotune:plc-ip',
  plcIpMode: 'zelmo:fq-autotune:plc-ip-mode',
  customIp: 'zelmo:fq-autotune:custom-ip',
  timeoutSeconds: 'zelmo:fq-autotune:timeout-seconds',
} as const

export type AddressMode = 'fq' | 'vjk' | 'custom'
export const PLC_PRESETS: { id: AddressMode; label: string; ip: string }[] = [
  { id: 'fq', label: 'FQ', ip: '192.168.250.10' },
  { id: 'vjk', label: 'VJK+', ip: '192.168.250.41' },
  { id: 'custom', label: 'Custom', ip: '' },
]
const presetIp = (mode: AddressMode) => PLC_PRESETS.find((p) => p.id === mode)!.ip

export const DEFAULT_TIMEOUT_SECONDS = 3
export const BINDINGS_LOAD_FAILED = 'Lagret variabelkobling kunne ikke lastes.'
export const BINDINGS_SAVED = 'Variabelkoblingen er lagret på denne maskinen.'
export const BINDINGS_SAVE_FAILED = 'Kunne ikke lagre innstillingene lokalt.'

export type SettingsStorage = Pick<Storage, 'getItem' | 'setItem'>

export interface LoadedSettings {
  mode: AddressMode
  address: string
  customAddress: string
  timeoutSeconds: number
  bindings: SignalBinding[]
  /** "Lagret variabelkobling kunne ikke lastes." when the stored bindings were unreadable, else empty. */
  settingsMessage: string
}

function readItem(storage: SettingsStorage | null, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null
  } catch {
    return null
  }
}

/** A timeout in whole seconds from 1 to 60; anything else is the default. */
export function timeoutSecondsOf(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN
  return Number.isInteger(n) && n >= 1 && n <= 60 ? n : DEFAULT_TIMEOUT_SECONDS
}

/** The page's settings as stored on this machine; storage that cannot be read gives the defaults. */
export function loadSettings(storage: SettingsStorage | null): LoadedSettings {
  const storedIp = readItem(storage, STORAGE_KEYS.plcIp)
  let customAddress = readItem(storage, STORAGE_KEYS.customIp) ?? ''
  const storedMode = readItem(storage, STORAGE_KEYS.plcIpMode)
  let mode: AddressMode
  if (storedMode === 'fq' || storedMode === 'vjk' || storedMode === 'custom') mode = storedMode
  else if (storedIp === null) mode = 'fq'
  else mode = storedIp === presetIp('fq') ? 'fq' : storedIp === presetIp('vjk') ? 'vjk' : 'custom'
  if (mode === 'custom' && storedIp !== null) customAddress = storedIp
  const address = mode === 'custom' ? customAddress : presetIp(mode)

  const timeoutSeconds = timeoutSecondsOf(readItem(storage, STORAGE_KEYS.timeoutSeconds))

  const bindings = defaultSignalBindings()
  let settingsMessage = ''
  const storedBindings = readItem(storage, STORAGE_KEYS.bindings)
  if (storedBindings !== null) {
    let parsed: unknown
    try {
      parsed = JSON.parse(storedBindings)
    } catch {
      settingsMessage = BINDINGS_LOAD_FAILED
    }
    if (Array.isArray(parsed)) {
      for (const binding of bindings) {
        const entry = parsed.find(
          (e): e is Record<string, unknown> =>
            !!e && typeof e === 'object' && (e as { key?: unknown }).key === binding.key,
        )
        if (!entry) continue
        const { tag, unit, scale } = entry
        if (typeof tag !== 'string' || typeof unit !== 'string') continue
        if (typeof scale !== 'number' || !Number.isFinite(scale) || scale <= 0) continue
        binding.tag = tag.slice(0, PLC_VARIABLE_NAME_MAX_LENGTH)
        binding.unit = unit.slice(0, UNIT_MAX_LENGTH)
        binding.scale = scale
      }
    }
  }
  return { mode, address, customAddress, timeoutSeconds, bindings, settingsMessage }
}

/** Writes the address in use; failures are ignored. */
export function saveAddress(storage: SettingsStorage | null, mode: AddressMode, address: string, custom: string): void {
  try {
    storage?.setItem(STORAGE_KEYS.plcIp, address.trim())
    storage?.setItem(STORAGE_KEYS.plcIpMode, mode)
    storage?.setItem(STORAGE_KEYS.customIp, custom)
  } catch {
    // The page works on without a remembered address.
  }
}

export function saveTimeout(storage: SettingsStorage | null, seconds: number): void {
  try {
    storage?.setItem(STORAGE_KEYS.timeoutSeconds, String(seconds))
  } catch {
    // As for the address.
  }
}

/** "Lagre kobling": the first problem, else the bindings written with the stored or failed text. */
export function saveBindings(storage: SettingsStorage | null, bindings: SignalBinding[]): string {
  const problem = validateBindings(bindings)
  if (problem) return problem
  try {
    if (!storage) throw new Error('no storage')
    storage.setItem(STORAGE_KEYS.bindings, JSON.stringify(bindings))
    return BINDINGS_SAVED
  } catch {
    return BINDINGS_SAVE_FAILED
  }
}

// ---- rules

/** The first problem of the bindings that have a tag, or null. */
export function validateBindings(bindings: SignalBinding[]): string | null {
  const bound = bindings.filter((b) => b.tag.trim() !== '')
  if (bound.length === 0) return 'Legg inn PLC-variablene under Innstillinger først.'
  if (!bound.some((b) => isCurveKey(b.key))) return 'Koble til minst ett kurvesignal.'
  for (const b of bound) {
    if (typeof b.scale !== 'number' || !Number.isFinite(b.scale) || b.scale <= 0)
      return `Skala må være større enn null: ${b.label}.`
    if (b.tag.length > PLC_VARIABLE_NAME_MAX_LENGTH || !plcVariableNamePattern.test(b.tag.trim()))
      return `Ugyldig variabelnavn: ${b.label}.`
  }
  return null
}

/**
 * A private IPv4 address in strict dotted form (no leading zeros): 10.x, 192.168.x or 172.16–31.x. Loopback and
 * public addresses are refused: the page reads PLCs on the automation network only.
 */
export function isPrivatePlcAddress(text: string): boolean {
  const parts = text.trim().split('.')
  if (parts.length !== 4) return false
  const numbers: number[] = []
  for (const part of parts) {
    if (!/^\d{1,3}$/.test(part)) return false
    const n = Number(part)
    if (n > 255 || String(n) !== part) return false
    numbers.push(n)
  }
  const [a, b] = numbers
  return a === 10 || (a === 192 && b === 168) || (a === 172 && b >= 16 && b <= 31)
}

const DECIMAL = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/

/** A PLC value text as a number: "TRUE" 1, "FALSE" 0, a finite decimal number itself; anything else null. */
export function parsePlcNumber(value: unknown): number | null {
  if (typeof value !== 'string' || value.trim() === '') return null
  if (value === 'TRUE') return 1
  if (value === 'FALSE') return 0
  const text = value.trim()
  if (!DECIMAL.test(text)) return null
  const n = Number(text)
  return Number.isFinite(n) ? n : null
}

const valueFormat = new Intl.NumberFormat('nb-NO', { maximumFractionDigits: 3 })

/** A value for display: nb-NO with at most three decimals, "—" without one. */
export function formatSignalValue(value: number | null | undefined): string {
  return typeof value === 'number' && Number.isFinite(value) ? valueFormat.format(value) : '—'
}

/** The newest sample of a recording, or undefined. */
export const newestSample = (recording: AutotuneRecording | null | undefined) => recording?.samples.at(-1)
