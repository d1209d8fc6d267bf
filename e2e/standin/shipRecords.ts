// The stand-in's register rows of each ship, made on first use from the seeded sample: the general record (what
// /ship/info answers), the registered position, the sales orders, the name changes and the change log. The ship
// media area reads them, the row editor area changes them; both reset them with the stand-in.
import { SAMPLE_SHIPS as TICKET_SHIPS } from './shipSamples'
import { SAMPLE_SHIPS, shipsOf } from './areas/ships'

export type Row = Record<string, unknown>

export interface ShipRecords {
  general: Row
  position: Row
  po: Row[]
  nameChanges: Row[]
  audit: Row[]
}

const records = new Map<number, ShipRecords>()
let nextRowId = 1000

export const newRowId = () => nextRowId++

function seeded(seed: number): () => number {
  let state = seed >>> 0 || 1
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0
    return state / 2 ** 32
  }
}

/** "YYYY-MM-DD HH:MM:SS" in local time, the service's own form. */
export function serviceTime(ms: number): string {
  const d = new Date(ms)
  const two = (n: number) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`
}

const PRODUCTS = ['Thruster', 'Styremaskin', 'Vinsj HL40', 'Ventilblokk HL60', 'Kran', 'Joystick']
const CUSTOMERS = ['Havbruk Øst AS', 'Kystlinjen AS', 'Mørekatt AS', 'Fjordcat Rederi']

function makeRecords(id: number): ShipRecords | null {
  const generated = id <= SAMPLE_SHIPS ? shipsOf(SAMPLE_SHIPS)[id - 1] : undefined
  const ticketShip = TICKET_SHIPS.find((s) => s.ship_id === id)
  if (!generated && !ticketShip) return null
  const random = seeded(id * 131)
  const now = Date.now()
  const name = ticketShip?.name ?? generated!.name
  const general: Row = {
    ship_id: id,
    name,
    zelmo: generated ? (generated.is_zelmo ? 1 : 0) : 1,
    ship_owner: ticketShip?.ship_owner ?? generated?.ship_owner ?? null,
    build_year: 1990 + Math.floor(random() * 34),
    mmsi: generated?.mmsi ?? 257_000_000 + id,
    imo: generated?.imo ?? null,
    call_sign: generated?.call_sign ?? `LM${id}`,
    vpn: ticketShip?.vpn || (random() < 0.5 ? 'RT100' : null),
    sdir_id: 20_000 + id,
    ship_length: Math.round((12 + random() * 60) * 10) / 10,
    ship_width: id % 5 === 0 ? 0 : Math.round((4 + random() * 12) * 10) / 10,
    hull: generated?.hull ?? 2,
    design: random() < 0.6 ? `ZC ${Math.floor(10 + random() * 20)}` : null,
    yard_1: ticketShip?.yard_1 ?? generated?.yard ?? null,
    build_number_1: ticketShip?.build_number_1 ?? generated?.build_number ?? null,
    yard_2: ticketShip ? ticketShip.yard_2 : (generated?.yard_2 ?? null),
    build_number_2: ticketShip ? ticketShip.build_number_2 : (generated?.build_number_2 ?? null),
    img_url: null,
    notes: null,
  }
  // Every seventh ship has no position; the others are in Norwegian waters.
  const position: Row =
    id % 7 === 3
      ? { ship_id: id, latitude: null, longitude: null, trueHeading: null, msgtime: null, source: null }
      : {
          ship_id: id,
          latitude: Number((58 + random() * 12).toFixed(5)),
          longitude: Number((4 + random() * 20).toFixed(5)),
          trueHeading: Math.floor(random() * 360),
          msgtime: serviceTime(now - Math.floor(random() * 3 * 3_600_000)),
          source: 'AIS',
        }
  const po: Row[] = []
  const orders = 1 + Math.floor(random() * 3)
  for (let i = 0; i < orders; i++) {
    po.push({
      id: newRowId(),
      ship_id: id,
      po: `PO-${id}-${i + 1}`,
      customer: CUSTOMERS[(id + i) % CUSTOMERS.length],
      product: PRODUCTS[(id + i) % PRODUCTS.length],
      comment: i === 0 ? 'Levert og idriftsatt.' : null,
      status: 'active',
      timestamp: serviceTime(now - (i + 1) * 40 * 86_400_000),
      added_by: 1,
      added_by_name: 'Kari Admin',
      product_info: null,
    })
  }
  const nameChanges: Row[] = (generated?.prev_names ?? []).map((prev, i) => ({
    id: newRowId(),
    old_name: prev.name,
    new_name: name,
    changed_at: serviceTime(now - (i + 1) * 200 * 86_400_000),
    status: i % 2 ? 'approved' : 'pending',
  }))
  return { general, position, po, nameChanges, audit: [] }
}

/** The ship's rows, or null for an id the sample does not hold. */
export function shipRecords(id: number): ShipRecords | null {
  let found = records.get(id)
  if (!found) {
    const made = makeRecords(id)
    if (!made) return null
    records.set(id, made)
    found = made
  }
  return found
}

/**
 * The ship's `po_array` as the service sends it: a JSON text of its active orders. The ticket samples keep their
 * own items (the ticket page reads `produkt`); the others alternate between `product` and `produkt`, as the
 * service's rows do.
 */
export function orderItems(id: number, rows: readonly Row[]): string {
  const ticketShip = TICKET_SHIPS.find((s) => s.ship_id === id)
  if (ticketShip) return ticketShip.po_array
  return JSON.stringify(
    rows
      .filter((row) => row.status !== 'inactive')
      .map((row, i) => {
        const { product, ...rest } = row
        return {
          id: rest.id,
          [i % 2 ? 'produkt' : 'product']: product,
          customer: rest.customer,
          po: rest.po,
          comment: rest.comment,
        }
      }),
  )
}

export function resetShipRecords(): void {
  records.clear()
}
