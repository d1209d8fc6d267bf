// The host dialog's PLC variables: the list of names kept per address on this machine, and read rounds on demand
// or automatically. Only reads; nothing is written to the PLC. The pause of automatic reading is counted from the
// end of a round, so rounds never overlap, and any failure ends automatic reading.
import { computed, ref, shallowRef } from 'vue'
import { readOmronVariables, type OmronVariableValue } from '@/host/plc'
import { errorText } from '@/lib/errorText'
import { PLC_VARIABLE_NAME_MAX_LENGTH, plcVariableNamePattern } from '@/lib/plcVariableName'

export const VARIABLES_KEY_PREFIX = 'zelmo:omron:variables:'
export const MAX_VARIABLES = 64
export const PAUSE_CHOICES = [1, 2, 5, 10] as const

export const LOAD_FAILED_TEXT = 'Den lagrede variabellisten kunne ikke lastes.'
export const SAVE_FAILED_TEXT = 'Listen kan brukes nå, men kunne ikke lagres til neste gang.'
export const LIST_FULL_TEXT = 'Maksimalt 64 variabler per liste.'
export const BAD_NAME_TEXT = 'Oppgi et gyldig variabelnavn, strukturmedlem eller array-indeks.'
export const DUPLICATE_TEXT = 'Variabelen finnes allerede i listen.'
export const ALL_FAILED_TEXT = 'Ingen variabler kunne leses. Automatisk lesing er stoppet. Se feilen ved hver variabel.'

/** The stored list of an address; anything but an array of at most 64 short texts loads as none, with a message. */
export function loadVariableList(
  ip: string,
  storage: Pick<Storage, 'getItem'> = localStorage,
): { names: string[]; message: string } {
  try {
    const value: unknown = JSON.parse(storage.getItem(VARIABLES_KEY_PREFIX + ip) ?? '[]')
    const valid =
      Array.isArray(value) &&
      value.length <= MAX_VARIABLES &&
      value.every((v) => typeof v === 'string' && v.length <= PLC_VARIABLE_NAME_MAX_LENGTH)
    if (valid) return { names: [...new Set(value as string[])], message: '' }
  } catch {
    // Unreadable storage or text that does not parse: the same as a value of the wrong shape.
  }
  return { names: [], message: LOAD_FAILED_TEXT }
}

/** Stores the list; returns the message to show. */
export function saveVariableList(
  ip: string,
  names: readonly string[],
  storage: Pick<Storage, 'setItem'> = localStorage,
): string {
  try {
    storage.setItem(VARIABLES_KEY_PREFIX + ip, JSON.stringify(names))
    return `Listen er lagret for ${ip}.`
  } catch {
    return SAVE_FAILED_TEXT
  }
}

/** Why a (trimmed) name cannot join the list, or null when it can. */
export function rejectNameReason(names: readonly string[], name: string): string | null {
  if (names.length >= MAX_VARIABLES) return LIST_FULL_TEXT
  if (name === '' || name.length > PLC_VARIABLE_NAME_MAX_LENGTH || !plcVariableNamePattern.test(name)) {
    return BAD_NAME_TEXT
  }
  if (names.includes(name)) return DUPLICATE_TEXT
  return null
}

/** The "Status" cell of a variable's row. */
export function readingStatus(
  reading: OmronVariableValue | undefined,
  roundError: string,
): { text: string; failed: boolean } {
  if (reading?.error || roundError) {
    const previous = reading && reading.value !== null && reading.value !== undefined ? 'Forrige verdi · ' : ''
    return { text: previous + (reading?.error || 'Lesing feilet'), failed: true }
  }
  return { text: reading ? 'Lest' : 'Ikke lest', failed: false }
}

export function useHostVariables(ip: string) {
  const loaded = loadVariableList(ip)
  const names = ref<string[]>(loaded.names)
  const newName = ref('')
  const readings = shallowRef<Record<string, OmronVariableValue>>({})
  const reading = ref(false)
  const autoRead = ref(false)
  const pauseSeconds = ref<number>(2)
  const roundError = ref('')
  const storageMessage = ref(loaded.message)
  const inputError = ref('')
  const lastRoundAt = ref<number | null>(null)
  let closed = false
  let nextRound: ReturnType<typeof setTimeout> | null = null

  const locked = computed(() => reading.value || autoRead.value)

  function save(): void {
    storageMessage.value = saveVariableList(ip, names.value)
  }

  function addName(): void {
    if (locked.value) return
    const name = newName.value.trim()
    inputError.value = ''
    const reason = rejectNameReason(names.value, name)
    if (reason) {
      inputError.value = reason
      return
    }
    names.value = [...names.value, name]
    newName.value = ''
    save()
  }

  function removeName(name: string): void {
    if (locked.value) return
    names.value = names.value.filter((n) => n !== name)
    const { [name]: _dropped, ...rest } = readings.value
    readings.value = rest
    inputError.value = ''
    save()
  }

  function stopAutoRead(): void {
    autoRead.value = false
    if (nextRound !== null) clearTimeout(nextRound)
    nextRound = null
  }

  async function readRound(): Promise<void> {
    if (reading.value || closed || names.value.length === 0) return
    reading.value = true
    try {
      const values = await readOmronVariables(ip, [...names.value])
      if (closed) return
      const next = { ...readings.value }
      for (const v of values) {
        const previous = next[v.name]
        const keepPrevious = v.error && previous && previous.value !== null && previous.value !== undefined
        next[v.name] = keepPrevious ? { ...previous, error: v.error } : v
      }
      readings.value = next
      roundError.value = ''
      lastRoundAt.value = Date.now()
      if (values.length > 0 && values.every((v) => v.error)) {
        stopAutoRead()
        roundError.value = ALL_FAILED_TEXT
      }
    } catch (error) {
      if (closed) return
      roundError.value = errorText(error, String(error))
      stopAutoRead()
    } finally {
      reading.value = false
      if (autoRead.value && !closed) nextRound = setTimeout(() => void readRound(), pauseSeconds.value * 1000)
    }
  }

  function startAutoRead(): void {
    if (reading.value || closed) return
    autoRead.value = true
    void readRound()
  }

  function onVisibility(): void {
    if (document.visibilityState === 'hidden') stopAutoRead()
  }
  document.addEventListener('visibilitychange', onVisibility)

  /** The dialog is gone: no answer is shown and no round follows. */
  function close(): void {
    closed = true
    stopAutoRead()
    document.removeEventListener('visibilitychange', onVisibility)
  }

  return {
    names,
    newName,
    readings,
    reading,
    autoRead,
    pauseSeconds,
    roundError,
    storageMessage,
    inputError,
    lastRoundAt,
    locked,
    addName,
    removeName,
    readRound,
    startAutoRead,
    stopAutoRead,
    close,
  }
}
