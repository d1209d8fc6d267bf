// The global AIS watch list: its entries and their status texts, the four requests, and the page's state with one
// request at a time (a load and a change never overlap; the 30 s refresh skips a tick while either runs).
import { reactive } from 'vue'
import { errorText } from '@/lib/errorText'
import { parseServiceTime } from '@/lib/serviceTime'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { serviceJson } from '@/shell/service/serviceJson'

export interface AisPosition {
  name?: string | null
  latitude: number
  longitude: number
}

export interface AisWatchedVessel {
  mmsi: number | string
  label?: string | null
  enabled: boolean
  position_time?: string | null
  position?: AisPosition | null
}

export interface AisWatchList {
  vessels: AisWatchedVessel[]
  limit: number
}

export const DEFAULT_AIS_LIMIT = 200
export const AIS_REFRESH_MS = 30_000
const DAY_MS = 86_400_000
const UNEXPECTED = 'AIS-tjenesten svarte ikke som forventet.'
export const MMSI_REFUSED = 'MMSI må inneholde nøyaktig 9 sifre og kan ikke begynne med 0.'

/** Milliseconds since the epoch; a text without "T" is a UTC time with a blank before the time; 0 when unreadable. */
export function parseAisTime(value: string | null | undefined): number {
  return parseServiceTime(value, { blankFormIsUtc: true }) ?? 0
}

export function aisVesselStatus(vessel: AisWatchedVessel, clock: number): string {
  if (!vessel.enabled) return 'Pauset'
  if (!vessel.position_time) return 'Venter på posisjon'
  if (clock - parseAisTime(vessel.position_time) > DAY_MS) return 'Eldre enn 24 timer'
  return 'Posisjon mottatt'
}

export function formatAisTime(vessel: AisWatchedVessel): string {
  const time = parseAisTime(vessel.position_time)
  return time !== 0 ? new Date(time).toLocaleString('nb-NO') : 'Ikke mottatt'
}

export function aisCoordinates(vessel: AisWatchedVessel): string {
  const position = vessel.position
  if (!position) return '—'
  return `${Number(position.latitude).toFixed(5)}, ${Number(position.longitude).toFixed(5)}`
}

export function aisShownName(vessel: AisWatchedVessel): string {
  return vessel.label || vessel.position?.name || 'Uten navn'
}

export function isValidMmsi(text: string): boolean {
  return /^[1-9][0-9]{8}$/.test(text)
}

export function matchesAisSearch(vessel: AisWatchedVessel, search: string): boolean {
  if (search === '') return true
  const text = [String(vessel.mmsi), vessel.label ?? '', vessel.position?.name ?? ''].join(' ')
  return text.toLocaleLowerCase('nb').includes(search.toLocaleLowerCase('nb'))
}

const address = (suffix = '') => `${API_BASE_V3}/admin/ais/vessels${suffix}`
const vesselAddress = (mmsi: number | string) => address('/' + encodeURIComponent(String(mmsi)))
const jsonHeaders = { 'Content-Type': 'application/json' }

function aisCall<T>(url: string, init: RequestInit = {}): Promise<T> {
  return serviceJson<T>(url, UNEXPECTED, { ...init, headers: jsonHeaders }).then((data) => {
    if (data === null) throw new Error(UNEXPECTED)
    return data
  })
}

export async function listAisVessels(): Promise<AisWatchList> {
  const data = await aisCall<Partial<AisWatchList>>(address())
  const limit = typeof data.limit === 'number' && Number.isFinite(data.limit) ? data.limit : DEFAULT_AIS_LIMIT
  return { vessels: Array.isArray(data.vessels) ? data.vessels : [], limit }
}

export const addAisVessel = (mmsi: string, label: string) =>
  aisCall<unknown>(address(), { method: 'POST', body: JSON.stringify({ mmsi, label }) })

export const setAisVesselEnabled = (mmsi: number | string, enabled: boolean) =>
  aisCall<unknown>(vesselAddress(mmsi), { method: 'PATCH', body: JSON.stringify({ enabled }) })

export const removeAisVessel = (mmsi: number | string) => aisCall<unknown>(vesselAddress(mmsi), { method: 'DELETE' })

export interface AisWatchState {
  list: AisWatchList | null
  loading: boolean
  saving: boolean
  error: string
  success: string
  /** The page's clock: the time at mount, renewed at every refresh tick. */
  clock: number
  mounted: boolean
}

export interface AisWatch {
  state: AisWatchState
  loadAisList(background?: boolean): Promise<void>
  applyAisChange(request: () => Promise<unknown>, successText: string, afterSuccess?: () => void): Promise<void>
  start(): void
  stop(): void
}

export function createAisWatch(now: () => number = Date.now): AisWatch {
  const state = reactive<AisWatchState>({
    list: null,
    loading: false,
    saving: false,
    error: '',
    success: '',
    clock: now(),
    mounted: true,
  })
  let timer: ReturnType<typeof setInterval> | undefined

  async function loadAisList(background = false): Promise<void> {
    if (state.loading || state.saving) return
    state.loading = true
    if (!background) state.error = ''
    try {
      const list = await listAisVessels()
      if (state.mounted) {
        state.list = list
        state.error = ''
      }
    } catch (error) {
      if (state.mounted) state.error = errorText(error, 'Kunne ikke hente MMSI-listen.')
    } finally {
      if (state.mounted) state.loading = false
    }
  }

  async function applyAisChange(
    request: () => Promise<unknown>,
    successText: string,
    afterSuccess?: () => void,
  ): Promise<void> {
    if (state.saving || state.loading) return
    state.saving = true
    state.error = ''
    state.success = ''
    try {
      await request()
      if (!state.mounted) return
      afterSuccess?.()
      const list = await listAisVessels()
      if (!state.mounted) return
      state.list = list
      state.success = successText
    } catch (error) {
      if (state.mounted) state.error = errorText(error, 'Kunne ikke lagre endringen.')
    } finally {
      if (state.mounted) state.saving = false
    }
  }

  return {
    state,
    loadAisList,
    applyAisChange,
    start() {
      state.mounted = true
      void loadAisList()
      timer = setInterval(() => {
        state.clock = now()
        void loadAisList(true)
      }, AIS_REFRESH_MS)
    },
    stop() {
      state.mounted = false
      clearInterval(timer)
    },
  }
}
