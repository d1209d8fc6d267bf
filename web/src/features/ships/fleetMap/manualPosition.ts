// The form that gives a ship a position by hand: coordinates, an optional heading and an optional time, sent to
// the service and shown on the map at once. The checks run in a fixed order and stop at the first message.
import { markRaw, reactive } from 'vue'
import { serviceBody } from '@/shell/service/serviceJson'
import { API_BASE_V3, requireBase } from '@/shell/service/baseUrls'
import { shipHeading, shipLatLng, type ShipPosition } from './fleetPositions'
import { entryOfMmsi, type FleetMapState } from './fleetMapState'
import { fieldText } from './mapContext'
import { shipIcon } from './shipIcons'

export const BAD_FORMAT = 'Ugyldig format. Eksempel: 64.84739, 11.26992'
export const DECIMAL_COMMA = 'Bruk punktum som desimaltegn. Eksempel: 64.84739, 11.26992'
export const BAD_COORDINATES = 'Koordinatene er ugyldige.'
export const BAD_HEADING = 'Heading må være mellom 0 og 360.'
export const NO_MMSI = 'Skipet mangler MMSI.'
export const NOT_SAVED = 'Kunne ikke oppdatere posisjonen.'
export const NETWORK_FAILED = 'Nettverksfeil.'

const two = (n: number) => String(n).padStart(2, '0')

/** The local time as "YYYY-MM-DD HH:MM:SS". */
export function localTimestamp(date: Date = new Date()): string {
  return (
    `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ` +
    `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`
  )
}

export interface PositionFormTexts {
  coordinates: string
  heading: string
  time: string
}

/** The form's first texts for a ship: its position ("lat, lng"), its heading and the present local time. */
export function positionFormTexts(ship: ShipPosition, now: Date = new Date()): PositionFormTexts {
  const at = shipLatLng(ship)
  return {
    coordinates: at ? `${at.lat}, ${at.lng}` : '',
    heading: String(shipHeading(ship)),
    time: localTimestamp(now),
  }
}

export interface ManualPosition {
  mmsi: unknown
  latitude: number
  longitude: number
  trueHeading: number | null
  msgtime: string | null
}

export type PositionCheck = { ok: true; position: ManualPosition } | { ok: false; message: string }

const leadingNumber = (text: string) => Number.parseFloat(text)

/** The form's input checked in order; the heading may be the field's text or a number typed into it. */
export function checkManualPosition(
  coordinates: string,
  heading: unknown,
  time: string,
  ship: ShipPosition | null,
): PositionCheck {
  const parts = coordinates
    .trim()
    .split(/[\s,]+/)
    .filter((part) => part !== '')
  if (parts.length < 2) return { ok: false, message: BAD_FORMAT }
  // "64,5, 11,2" splits into four numbers: decimal commas, which would otherwise save 64 and 5.
  if (parts.length > 2) return { ok: false, message: DECIMAL_COMMA }
  const latitude = leadingNumber(parts[0])
  const longitude = leadingNumber(parts[1])
  if (
    !Number.isFinite(latitude) ||
    !Number.isFinite(longitude) ||
    Math.abs(latitude) > 90 ||
    Math.abs(longitude) > 180
  ) {
    return { ok: false, message: BAD_COORDINATES }
  }
  const headingText = fieldText(heading)
  let trueHeading: number | null = null
  if (headingText !== '') {
    trueHeading = leadingNumber(headingText)
    if (!Number.isFinite(trueHeading) || trueHeading < 0 || trueHeading > 360) {
      return { ok: false, message: BAD_HEADING }
    }
  }
  if (!ship || fieldText(ship.mmsi) === '') return { ok: false, message: NO_MMSI }
  const msgtime = time.trim()
  return {
    ok: true,
    position: { mmsi: ship.mmsi, latitude, longitude, trueHeading, msgtime: msgtime === '' ? null : msgtime },
  }
}

/** The row takes the saved position; heading and time only when they were given. */
export function applyManualPosition(row: ShipPosition, position: ManualPosition): void {
  row.latitude = position.latitude
  row.longitude = position.longitude
  row.lat_lon = `${position.latitude},${position.longitude}`
  if (position.trueHeading !== null) row.trueHeading = position.trueHeading
  if (position.msgtime !== null) row.msgtime = position.msgtime
}

/** Moves the drawn arrow of the ship with this MMSI to the row's new place at once, as a fresh green arrow. */
export function placeShipArrow(state: FleetMapState, row: ShipPosition, heading: number | null): void {
  const entry = entryOfMmsi(state, row.mmsi)
  const at = shipLatLng(row)
  const onCanvas = entry ? undefined : state.shipCanvas?.shipOfMmsi(row.mmsi)
  if (at && onCanvas) {
    Object.assign(onCanvas, { lat: at.lat, lng: at.lng, heading: heading ?? shipHeading(row), stale: false })
    state.shipCanvas!.redraw()
    return
  }
  if (!entry || !at || !state.L) return
  if (entry.animationFrame !== null) state.frames.cancel(entry.animationFrame)
  entry.animationFrame = null
  entry.marker.setLatLng([at.lat, at.lng])
  entry.label?.setLatLng([at.lat, at.lng])
  entry.marker.setIcon(shipIcon(state.L, heading ?? shipHeading(row), false, false))
}

async function sendManualPosition(position: ManualPosition): Promise<void> {
  // A 2xx reply without an envelope counts as saved, like one without `success`.
  await serviceBody(`${requireBase(API_BASE_V3, 'VITE_API_BASE_V3')}/ship/edit-ship/update-position`, {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(position),
    refusedText: NOT_SAVED,
  })
}

export function useManualPosition(state: FleetMapState) {
  const form = reactive({
    open: false,
    ship: null as ShipPosition | null,
    coordinates: '',
    heading: '' as string | number,
    time: '',
    error: '',
    saving: false,
  })

  function openPositionForm(ship: ShipPosition): void {
    Object.assign(form, positionFormTexts(ship), { ship: markRaw(ship), error: '', open: true })
  }

  function closePositionForm(): void {
    form.open = false
  }

  async function saveManualPosition(): Promise<void> {
    if (form.saving) return
    const check = checkManualPosition(form.coordinates, form.heading, form.time, form.ship)
    if (!check.ok) {
      form.error = check.message
      return
    }
    const row = form.ship as ShipPosition
    form.saving = true
    form.error = ''
    try {
      await sendManualPosition(check.position)
      applyManualPosition(row, check.position)
      placeShipArrow(state, row, check.position.trueHeading)
      state.rowsVersion.value++
      Object.assign(form, { open: false, coordinates: '', heading: '', time: '' })
    } catch (failure) {
      form.error = (failure instanceof Error && failure.message) || NETWORK_FAILED
    } finally {
      form.saving = false
    }
  }

  return { form, openPositionForm, closePositionForm, saveManualPosition }
}

export type ManualPositionForm = ReturnType<typeof useManualPosition>
