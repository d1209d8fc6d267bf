// The fleet map's calls of the company service (V3 base): the own fleet's positions, every ship's positions, the
// yards and the focused ship's record.
import { serviceBody } from '@/shell/service/serviceJson'
import { apiAddress, segment, shipApiJson } from '../shipClient'
import type { ShipInfo } from '../shipInfo'
import { isFailedListReply, rowsOfReply, type FleetMode, type ShipPosition, type YardPosition } from './fleetPositions'

export const LOAD_FAILED = 'Kunne ikke hente skipsposisjoner fra serveren.'
export const FOCUS_FAILED = 'Kunne ikke hente valgt skip.'

/** A list reply's body; fails as authFetch does, and when the body is not JSON. */
const listBody = (path: string) => serviceBody(apiAddress(path), { notJsonText: LOAD_FAILED })

/** The rows of GET /ship/position (own fleet) or GET /sync/positions (all ships); a failed reply fails. */
export async function fetchShipPositions(mode: FleetMode): Promise<ShipPosition[]> {
  const body = await listBody(mode === 'all' ? '/sync/positions' : '/ship/position')
  if (!Array.isArray(body) && isFailedListReply(body)) throw new Error(LOAD_FAILED)
  return rowsOfReply<ShipPosition>(body)
}

/** The own fleet's rows for a poll; null for a failed reply (dropped without a word). */
export async function pollShipPositions(): Promise<ShipPosition[] | null> {
  const body = await listBody('/ship/position')
  if (!Array.isArray(body) && isFailedListReply(body)) return null
  return rowsOfReply<ShipPosition>(body)
}

/** The rows of GET /yard/position (no `success` test). */
export async function fetchYards(): Promise<YardPosition[]> {
  return rowsOfReply<YardPosition>(await listBody('/yard/position'))
}

/** GET /ship/info for the focused ship; fails with the reply's message or "Kunne ikke hente valgt skip.". */
export const fetchFocusedShip = (shipId: string) =>
  shipApiJson<ShipInfo>(`/ship/info?ship_id=${segment(shipId)}`, FOCUS_FAILED, { requireData: true })
