// The side panel's details of one ship: what the live map row gives (course, speed, destination, identities)
// and what the ship's record (`ShipInfo`) adds. Every empty value shows as "–" unless a row says otherwise.
import { hullTypeName, orderItemProduct, parseOrderItems, type ShipInfo } from '../shipInfo'
import { toFiniteNumber, type ShipPosition } from './fleetPositions'
import { fieldText } from './mapContext'

export const EMPTY = '–'

export interface PanelDetail {
  label: string
  value: string
}

export interface ShipPanelView {
  details: PanelDetail[]
  /** The "ZELMO-produkter" badges; none shows "Ingen produkter registrert". */
  products: string[]
}

const orEmpty = (text: string) => (text === '' ? EMPTY : text)

function joined(values: unknown[]): string {
  return values
    .map(fieldText)
    .filter((text) => text !== '')
    .join(' / ')
}

/** `hull` by its code: "–" when missing or blank, the code's name for 0 to 3, else its own text. */
export function hullText(hull: unknown): string {
  const text = fieldText(hull)
  if (text === '') return EMPTY
  return hullTypeName(hull) ?? text
}

/** The products of `po_array` (a list or JSON text of one), one per item whose `produkt` is not blank. */
export function panelProducts(poArray: unknown): string[] {
  return parseOrderItems(poArray)
    .map((item) => orderItemProduct(item, 'produkt'))
    .filter((product): product is string => product !== null)
}

export function panelDetails(row: ShipPosition, info: ShipInfo | null): ShipPanelView {
  const course = toFiniteNumber(row.courseOverGround)
  const speed = toFiniteNumber(row.speedOverGround)
  const dimension = (value: unknown) => orEmpty(fieldText(value))
  const details: PanelDetail[] = [
    { label: 'Rederi', value: orEmpty(fieldText(info?.ship_owner)) },
    { label: 'Verft', value: orEmpty(joined([info?.yard_1, info?.yard_2])) },
    { label: 'Byggenummer', value: orEmpty(joined([info?.build_number_1, info?.build_number_2])) },
    { label: 'Kurs', value: course === null ? EMPTY : `${Math.round(course)}°` },
    { label: 'Hastighet', value: speed === null ? EMPTY : `${speed.toFixed(1)} knop` },
    { label: 'Destinasjon', value: orEmpty(fieldText(row.destination)) },
    { label: 'VPN', value: fieldText(info?.vpn) || 'Nei' },
    { label: 'Skrog', value: hullText(info?.hull) },
    { label: 'Design', value: orEmpty(fieldText(info?.design)) },
    {
      label: 'Dimensjoner',
      value: `${dimension(info?.ship_length)} × ${dimension(info?.ship_width)} m`,
    },
    { label: 'MMSI', value: orEmpty(fieldText(row.mmsi)) },
    { label: 'IMO', value: orEmpty(fieldText(row.imo)) },
    { label: 'Kallesignal', value: orEmpty(fieldText(row.call_sign)) },
  ]
  return { details, products: panelProducts(info?.po_array) }
}
