// The review queue of ships new in the national ship register: the compared fields, the value texts, the four
// requests of the older API, and the queue's state (the ship clicked last wins; marking a ship moves on).
import { markRaw, reactive } from 'vue'
import { authFetch } from '@/shell/service/authFetch'
import { serviceBody } from '@/shell/service/serviceJson'
import { API_BASE_V1 } from '@/shell/service/baseUrls'

export interface ReviewListItem {
  ship_id: number | string
  name?: string | null
  sdir_name?: string | null
  mmsi?: string | number | null
}

export type ReviewShip = Record<string, unknown> & { ship_id: number | string }

export interface ReviewField {
  label: string
  general: string
  sdir: string | null
}

export const reviewFields: readonly ReviewField[] = [
  { label: 'Navn', general: 'name', sdir: 'sdir_name' },
  { label: 'Kallsignal', general: 'call_sign', sdir: 'sdir_call_sign' },
  { label: 'Verft 1', general: 'yard_1', sdir: 'sdir_yard' },
  { label: 'Verft 2', general: 'yard_2', sdir: null },
  { label: 'Byggenummer 1', general: 'build_number_1', sdir: 'sdir_build_number' },
  { label: 'Byggenummer 2', general: 'build_number_2', sdir: null },
  { label: 'Reder', general: 'ship_owner', sdir: 'sdir_ship_owner' },
  { label: 'IMO', general: 'imo', sdir: 'sdir_imo' },
  { label: 'Byggeår', general: 'build_year', sdir: 'sdir_build_year' },
  { label: 'Design / modell', general: 'design', sdir: 'sdir_vessel_model' },
]

export type ReviewStatus = 'ok' | 'vis_senere'

export function displayValue(value: unknown): string {
  return value === undefined || value === null || value === '' ? '–' : String(value)
}

export function inputText(value: unknown): string {
  return value === undefined || value === null ? '' : String(value)
}

export function valuesDiffer(a: unknown, b: unknown): boolean {
  const left = inputText(a).trim()
  const right = inputText(b).trim()
  if (left === '' && right === '') return false
  return left !== right
}

export function rowDiffers(field: ReviewField, ship: ReviewShip | null): boolean {
  return !!field.sdir && !!ship && valuesDiffer(ship[field.general], ship[field.sdir])
}

export function queueMatches(item: ReviewListItem, search: string): boolean {
  const query = search.trim().toLowerCase()
  if (query === '') return true
  return [item.name, item.sdir_name, item.mmsi].some(
    (value) => value !== undefined && value !== null && String(value).toLowerCase().includes(query),
  )
}

export function queueTitle(item: ReviewListItem): string {
  return item.sdir_name || item.name || 'Ukjent skip'
}

/** The ship to show after `removedAt` (its place among the shown ships, or -1) left the queue; null when none. */
export function nextShip<T>(shown: readonly T[], removedAt: number): T | null {
  if (shown.length === 0) return null
  if (removedAt < 0) return shown[0]
  return shown[Math.min(removedAt, shown.length - 1)]
}

const base = () => `${API_BASE_V1}/sdir/review`
const shipPath = (id: number | string) => encodeURIComponent(String(id))

async function readBody(reply: Response): Promise<Record<string, unknown> | null> {
  const text = await reply.text()
  if (!text.trim()) return null
  const body = JSON.parse(text) as unknown
  return typeof body === 'object' && body !== null ? (body as Record<string, unknown>) : null
}

export async function fetchReviewQueue(): Promise<ReviewListItem[]> {
  const body = await readBody(await authFetch(`${base()}/list/new`))
  return Array.isArray(body?.data) ? (body.data as ReviewListItem[]) : []
}

export async function fetchReviewShip(id: number | string): Promise<ReviewShip> {
  const body = await readBody(await authFetch(`${base()}/ship/${shipPath(id)}`))
  if (!body || body.data === undefined || body.data === null) throw new Error('Skip mangler i responsen.')
  return body.data as ReviewShip
}

/** A write; an explicit `success` false is a refusal, an empty body or one without `success` a success. */
async function writeReview(path: string, payload: unknown, refused: string): Promise<void> {
  // A body that is not JSON says nothing against the write.
  await serviceBody(`${base()}/${path}`, {
    method: 'PATCH',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(payload),
    refusedText: refused,
  })
}

export const writeReviewField = (id: number | string, field: string, value: string | null) =>
  writeReview(`${shipPath(id)}/field`, { field, value }, 'Feil ved oppdatering.')

export const writeReviewStatus = (id: number | string, status: ReviewStatus) =>
  writeReview(`${shipPath(id)}/status`, { status }, 'Feil ved statusoppdatering.')

export interface ReviewState {
  queue: ReviewListItem[]
  search: string
  ship: ReviewShip | null
  inputs: Record<string, string>
  savingFields: Record<string, boolean>
  detailLoading: boolean
  listLoading: boolean
  error: string
  statusSaving: boolean
  saveMessage: string
  saveKind: 'success' | 'error'
}

export function createReviewQueue() {
  const state = reactive<ReviewState>({
    queue: [],
    search: '',
    ship: null,
    inputs: {},
    savingFields: {},
    detailLoading: true,
    listLoading: false,
    error: '',
    statusSaving: false,
    saveMessage: '',
    saveKind: 'success',
  })
  /** Counts ship loads: only the latest one may show its ship or its failure. */
  let shipLoads = 0

  const shownQueue = () => state.queue.filter((item) => queueMatches(item, state.search))

  async function loadReviewShip(id: number | string): Promise<void> {
    const load = ++shipLoads
    state.detailLoading = true
    state.error = ''
    state.saveMessage = ''
    try {
      const ship = await fetchReviewShip(id)
      if (load !== shipLoads) return
      state.ship = ship
      const inputs: Record<string, string> = {}
      for (const field of reviewFields) inputs[field.general] = inputText(ship[field.sdir ?? field.general])
      state.inputs = inputs
    } catch (error) {
      if (load !== shipLoads) return
      console.error('Kunne ikke laste skip:', error)
      state.error = 'Kunne ikke laste skip.'
    } finally {
      if (load === shipLoads) state.detailLoading = false
    }
  }

  async function loadReviewQueue(): Promise<void> {
    state.detailLoading = true
    state.error = ''
    try {
      state.listLoading = true
      try {
        // The entries never change; only the list is replaced (2,000 ships filter as the user types).
        state.queue = markRaw(await fetchReviewQueue())
      } finally {
        state.listLoading = false
      }
      const first = state.queue[0]
      if (first) {
        await loadReviewShip(first.ship_id)
        return
      }
      state.ship = null
    } catch (error) {
      console.error('Kunne ikke laste SDIR-data:', error)
      state.error = 'Kunne ikke laste data.'
    } finally {
      if (shipLoads === 0) state.detailLoading = false
    }
  }

  async function adoptField(field: string): Promise<void> {
    const ship = state.ship
    if (!ship) return
    state.savingFields[field] = true
    state.saveMessage = ''
    const value = (state.inputs[field] ?? '').trim() || null
    try {
      await writeReviewField(ship.ship_id, field, value)
      if (state.ship && String(state.ship.ship_id) === String(ship.ship_id)) state.ship[field] = value
      state.saveMessage = 'Feltet ble oppdatert.'
      state.saveKind = 'success'
    } catch (error) {
      console.error('Feil ved oppdatering:', error)
      state.saveMessage = 'Feil ved oppdatering.'
      state.saveKind = 'error'
    } finally {
      state.savingFields[field] = false
    }
  }

  async function setReviewStatus(status: ReviewStatus): Promise<void> {
    const ship = state.ship
    if (!ship) return
    const id = String(ship.ship_id)
    const position = shownQueue().findIndex((item) => String(item.ship_id) === id)
    state.statusSaving = true
    state.saveMessage = ''
    try {
      await writeReviewStatus(ship.ship_id, status)
      state.queue = markRaw(state.queue.filter((item) => String(item.ship_id) !== id))
      const next = nextShip(shownQueue(), position)
      if (!next) {
        shipLoads++
        state.ship = null
        state.detailLoading = false
        return
      }
      await loadReviewShip(next.ship_id)
    } catch (error) {
      console.error('Feil ved statusoppdatering:', error)
      state.saveMessage = 'Feil ved statusoppdatering.'
      state.saveKind = 'error'
    } finally {
      state.statusSaving = false
    }
  }

  return { state, shownQueue, loadReviewQueue, loadReviewShip, adoptField, setReviewStatus }
}
