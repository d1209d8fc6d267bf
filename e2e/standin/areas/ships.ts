// The ship register: the full sync downloads (/sync/general with `count`, /sync/positions), the search list
// (/ship/list) and the latest name changes, all from one seeded generator of N ships, so the same N always gives
// the same rows. Names, yards and owners carry Norwegian letters; some ships have earlier names; MMSI comes as a
// number or as text; positions are fresh or stale, and some carry only `lat_lon`.
//
// Test control POST /__test/ships {email, ships?, positions?, fail?, delayMs?, badRow?} sets what one user gets
// (other tests' users keep the sample): the number of ships and positions, a failure ({endpoint: message}) or a
// delay ({endpoint: ms}) of an endpoint, or a row whose `ship_id` is not a whole number at a chosen place
// ({endpoint: "sync-general" | "sync-positions", index}). Endpoint names are those of `ShipEndpoint`.
import { HttpError, objectBody, ok, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'
import type { Router } from '../router'
import type { UserStore } from '../users'
import { serviceTime } from '../shipRecords'
import { SAMPLE_SHIPS as FIXED_SAMPLE_SHIPS } from '../shipSamples'

export type ShipEndpoint = 'sync-general' | 'sync-positions' | 'ship-list' | 'name-changes' | 'analytics-visits'

export const SAMPLE_SHIPS = 240
const MAX_SHIPS = 200_000

export interface UserShipSettings {
  ships?: number
  positions?: number
  fail?: Partial<Record<ShipEndpoint, string>>
  delayMs?: Partial<Record<ShipEndpoint, number>>
  badRow?: { endpoint: 'sync-general' | 'sync-positions'; index: number }
}

const settingsByEmail = new Map<string, UserShipSettings>()

export const shipSettingsOf = (email: string): UserShipSettings => settingsByEmail.get(email) ?? {}

/** Waits and fails as the user's settings say for this endpoint; every area of the register calls it first. */
export async function applyShipFaults(email: string, endpoint: ShipEndpoint): Promise<void> {
  const settings = shipSettingsOf(email)
  const delay = settings.delayMs?.[endpoint]
  if (delay) await new Promise((resolve) => setTimeout(resolve, Math.min(delay, 120_000)))
  const failure = settings.fail?.[endpoint]
  if (failure) throw new HttpError(500, failure)
}

export function seeded(seed: number): () => number {
  let state = seed >>> 0
  return () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

const NAME_PARTS = ['Sjø', 'Havør', 'Fjord', 'Bølge', 'Kyst', 'Måke', 'Nord', 'Ærø', 'Skjær', 'Tind', 'Straum', 'Vær']
const NAME_ENDS = ['n', 'løper', 'vik', 'stjerne', 'bris', 'gutt', 'fjell', 'dronning', 'ørn', 'sund']
const YARDS = [
  'Ørnes Båtbyggeri',
  'Fjordverftet Ålvik',
  'Kystverft Sæbø',
  'Nordverft',
  'Lystrup Skipsbyggeri',
  'Hamnøy Verft',
]
const OWNERS = [
  'Havbruk Øst AS',
  'Sjøtransport Ålesund',
  'Fjordcat Rederi',
  'Kystlinjen AS',
  'Værøy Sjøservice',
  'Brønnøy Havservice',
  'Mørekatt AS',
]
// Fixed first ships, so tests can search for known folded names.
const FIXED_NAMES = ['Østbris', 'Sjøen', 'Storm Oest', 'Alfa 12', 'Ålesund Express']

export interface ShipRow {
  ship_id: number | string
  name: string
  img_url: string | null
  yard: string | null
  build_number: string | null
  yard_2: string | null
  build_number_2: string | null
  ship_owner: string | null
  mmsi: number | string
  call_sign: string
  imo: number | string | null
  prev_names: { name: string }[]
  hull: number
  is_zelmo: boolean
}

/** The fixed sample ship of this id (shipSamples.ts), whose name every endpoint gives for it. */
const sampleShip = (id: number) => FIXED_SAMPLE_SHIPS.find((ship) => ship.ship_id === id)

export function shipName(id: number): string {
  const sample = sampleShip(id)
  if (sample) return sample.name
  if (id <= FIXED_NAMES.length) return FIXED_NAMES[id - 1]
  const random = seeded(id * 7919)
  const part = NAME_PARTS[Math.floor(random() * NAME_PARTS.length)]
  const end = NAME_ENDS[Math.floor(random() * NAME_ENDS.length)]
  return `${part}${end} ${id}`
}

function makeShip(id: number): ShipRow {
  const random = seeded(id)
  const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)]
  const yard = pick(YARDS)
  const twoYards = random() < 0.2
  const mmsi = 257_000_000 + id
  return {
    ship_id: id,
    name: shipName(id),
    img_url: null,
    yard,
    build_number: String(100 + Math.floor(random() * 900)),
    // Some ships name the same yard twice (a hull built in two steps).
    yard_2: twoYards ? (random() < 0.5 ? yard : pick(YARDS)) : null,
    build_number_2: twoYards ? String(Math.floor(random() * 90) + 10) : null,
    ship_owner: random() < 0.9 ? pick(OWNERS) : null,
    mmsi: id % 2 === 0 ? mmsi : String(mmsi),
    call_sign: `LM${(id * 37) % 10_000}`.padEnd(6, '0'),
    imo: random() < 0.7 ? 9_000_000 + id : null,
    prev_names: random() < 0.25 ? [{ name: `${pick(NAME_PARTS)}${pick(NAME_ENDS)}` }] : [],
    hull: Math.floor(random() * 4),
    is_zelmo: id % 7 !== 6,
  }
}

const shipCache = new Map<number, ShipRow[]>()
/** The first `count` ships of the seeded sample. */
export function shipsOf(count: number): ShipRow[] {
  let ships = shipCache.get(count)
  if (!ships) {
    ships = Array.from({ length: count }, (_, i) => makeShip(i + 1))
    if (shipCache.size > 4) shipCache.clear()
    shipCache.set(count, ships)
  }
  return ships
}

function positionOf(ship: ShipRow, now: number): Record<string, unknown> {
  const random = seeded(Number(ship.ship_id) * 31)
  const lat = 58 + random() * 12
  const lon = 4 + random() * 26
  // Three in four are fresh (minutes old), the rest stale (days old).
  const age = random() < 0.75 ? random() * 30 * 60_000 : (2 + random() * 60) * 86_400_000
  const msgtime = new Date(now - age).toISOString()
  const base = {
    ship_id: ship.ship_id,
    name: ship.name,
    mmsi: ship.mmsi,
    speedOverGround: Math.round(random() * 200) / 10,
    msgtime,
  }
  return Number(ship.ship_id) % 10 === 0
    ? { ...base, lat_lon: `${lat.toFixed(5)},${lon.toFixed(5)}` }
    : {
        ...base,
        latitude: Number(lat.toFixed(5)),
        longitude: Number(lon.toFixed(5)),
        courseOverGround: Math.round(random() * 3600) / 10,
      }
}

function withBadRow<T extends { ship_id: unknown }>(rows: T[], at: number | undefined): T[] {
  if (at === undefined || at < 0 || at >= rows.length) return rows
  const copy = rows.slice()
  copy[at] = { ...copy[at], ship_id: `ikke-et-tall-${at}` }
  return copy
}

function count(value: unknown, field: string): number | undefined {
  if (value === undefined) return undefined
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 0 || value > MAX_SHIPS) {
    throw new HttpError(400, `Ugyldig felt: ${field}.`)
  }
  return value
}

export function nameChanges(now: number, howMany = 25): Record<string, unknown>[] {
  return Array.from({ length: howMany }, (_, i) => {
    const id = i + 6
    return {
      id: howMany - i,
      ship_id: id,
      old_name: `${NAME_PARTS[i % NAME_PARTS.length]}${NAME_ENDS[(i + 3) % NAME_ENDS.length]}`,
      new_name: shipName(id),
      yard_1: i % 4 === 3 ? null : YARDS[i % YARDS.length],
      build_number_1: i % 3 === 2 ? null : String(200 + i),
      changed_at: new Date(now - (i * 7 + 2) * 3_600_000).toISOString(),
    }
  })
}

export const shipsArea: AreaFactory = ({ users }) => {
  const signedIn = async (req: StandinRequest, endpoint: ShipEndpoint) => {
    const user = users.authenticate(req)
    await applyShipFaults(user.email, endpoint)
    return shipSettingsOf(user.email)
  }

  return {
    name: 'ships',
    install({ api }) {
      api.get('/api/v3/sync/general', async (req) => {
        const settings = await signedIn(req, 'sync-general')
        const rows = shipsOf(settings.ships ?? SAMPLE_SHIPS)
        const bad = settings.badRow?.endpoint === 'sync-general' ? settings.badRow.index : undefined
        return ok(withBadRow(rows, bad), { count: rows.length })
      })
      api.get('/api/v3/sync/positions', async (req) => {
        const settings = await signedIn(req, 'sync-positions')
        const now = Date.now()
        const ships = shipsOf(settings.positions ?? settings.ships ?? SAMPLE_SHIPS)
        const bad = settings.badRow?.endpoint === 'sync-positions' ? settings.badRow.index : undefined
        return ok(withBadRow(ships.map((ship) => positionOf(ship, now)) as { ship_id: unknown }[], bad))
      })
      api.get('/api/v3/ship/list', async (req) => {
        const settings = await signedIn(req, 'ship-list')
        const filter = req.query.get('filter') ?? 'zelmo'
        if (filter !== 'zelmo' && filter !== 'all') throw new HttpError(400, 'Ugyldig filter.')
        const limit = Math.min(Number(req.query.get('limit') ?? 100_000) || 100_000, MAX_SHIPS)
        const all = shipsOf(settings.ships ?? SAMPLE_SHIPS)
        const ships = (filter === 'all' ? all : all.filter((ship) => ship.is_zelmo)).slice(0, limit)
        return ok({ ships })
      })
      api.get('/api/v3/ship/name-changes', async (req) => {
        await signedIn(req, 'name-changes')
        return ok(nameChanges(Date.now()))
      })
      installFleetFeed(api, users)
      installTrackAndPosition(api, users)
    },
    reset() {
      settingsByEmail.clear()
      resetFleetFeed()
      resetTrackAndPosition()
    },
    installTestControl(api, guard) {
      api.post('/__test/ships', (req) => {
        guard(req)
        const body = objectBody(req)
        const email = String(body.email ?? '')
        if (!users.find(email)) throw new HttpError(404, 'Fant ikke brukeren.')
        const badRow = body.badRow as UserShipSettings['badRow'] | undefined
        settingsByEmail.set(email, {
          ships: count(body.ships, 'ships'),
          positions: count(body.positions, 'positions'),
          fail: (body.fail as UserShipSettings['fail']) ?? undefined,
          delayMs: (body.delayMs as UserShipSettings['delayMs']) ?? undefined,
          badRow: badRow && typeof badRow.index === 'number' ? badRow : undefined,
        })
        return ok()
      })
      installFleetFeedControl(api, guard, users)
      installTrackAndPositionControl(api, guard, users)
    },
  }
}

// ---- The fleet map's live feed ----------------------------------------------------------------------------------
//
// GET /ship/position answers the company's own fleet: FLEET_SIZE ships of the sample (ship 9 carries "<b>" in its
// name, ship 6 only `lat_lon`), each user's fleet made on first use and kept, so times stay put between polls.
// GET /yard/position answers the yards (one with only `location`).
//
// Test control POST /__test/ship-position {email, steps}: the user's following polls, one step each (then the
// fleet stays as the last step left it): {move: {mmsi, latitude, longitude, msgtime?}} moves a ship and gives it a
// new time (or the given one), {turn: {mmsi, trueHeading}} changes a heading only, {retime: {mmsi}} gives a new time
// at the same place, {vanish: [mmsi]} leaves ships out of that one reply, {fail: "http"} answers 500 and
// {fail: "envelope"} {success: false}; {} answers the fleet unchanged. GET /__test/ship-position?email= tells how
// many polls the user made and how many steps are left.

export const FLEET_SIZE = 12
const FLEET_BOLD_NAME_SHIP = 9
const FLEET_LAT_LON_SHIP = 6

interface FleetStep {
  move?: { mmsi: number | string; latitude: number; longitude: number; msgtime?: string }
  turn?: { mmsi: number | string; trueHeading: number }
  retime?: { mmsi: number | string }
  vanish?: (number | string)[]
  fail?: 'http' | 'envelope'
}

interface UserFleet {
  rows: Record<string, unknown>[]
  steps: FleetStep[]
  polls: number
}

const fleetsByEmail = new Map<string, UserFleet>()

export function fleetRows(now: number): Record<string, unknown>[] {
  return shipsOf(SAMPLE_SHIPS)
    .slice(0, FLEET_SIZE)
    .map((ship) => {
      const id = Number(ship.ship_id)
      const random = seeded(id * 613)
      const lat = Number((62 + random() * 6).toFixed(5))
      const lon = Number((5 + random() * 10).toFixed(5))
      // Ship 12 last reported ten days ago (a red arrow); the others within the hour.
      const age = id === FLEET_SIZE ? 10 * 86_400_000 : Math.floor(random() * 3_600_000)
      const row: Record<string, unknown> = {
        ship_id: id,
        mmsi: ship.mmsi,
        name: id === FLEET_BOLD_NAME_SHIP ? `Kyst <b>${ship.name}</b>` : ship.name,
        trueHeading: Math.floor(random() * 360),
        courseOverGround: Math.round(random() * 3600) / 10,
        speedOverGround: Math.round(random() * 150) / 10,
        destination: ['Bergen', 'Ålesund', 'Tromsø', 'Bodø'][id % 4],
        imo: ship.imo,
        call_sign: ship.call_sign,
        msgtime: serviceTime(now - age),
      }
      if (id === FLEET_LAT_LON_SHIP) row.lat_lon = `${lat},${lon}`
      else Object.assign(row, { latitude: lat, longitude: lon })
      return row
    })
}

const YARD_ROWS: Record<string, unknown>[] = [
  { id: 1, name: 'Ørnes Båtbyggeri', latitude: 66.8694, longitude: 13.7039 },
  { id: 2, name: 'Fjordverftet Ålvik', latitude: 60.4333, longitude: 6.4167 },
  { id: 3, name: 'Kystverft Sæbø', latitude: '62.1978', longitude: '6.4886' },
  { id: 4, name: 'Nordverft', location: '69.6492, 18.9553' },
  { id: 5, name: 'Hamnøy Verft', latitude: 67.9487, longitude: 13.1379 },
]

function fleetOf(email: string): UserFleet {
  let fleet = fleetsByEmail.get(email)
  if (!fleet) {
    fleet = { rows: fleetRows(Date.now()), steps: [], polls: 0 }
    fleetsByEmail.set(email, fleet)
  }
  return fleet
}

const sameMmsi = (row: Record<string, unknown>, mmsi: unknown) => String(row.mmsi) === String(mmsi)

function applyFleetStep(
  fleet: UserFleet,
  step: FleetStep,
  now: number,
): Record<string, unknown>[] | 'http' | 'envelope' {
  if (step.fail) return step.fail
  if (step.move) {
    const { mmsi, latitude, longitude, msgtime } = step.move
    const row = fleet.rows.find((r) => sameMmsi(r, mmsi))
    if (row) Object.assign(row, { latitude, longitude, msgtime: msgtime ?? serviceTime(now) })
  }
  if (step.turn) {
    const row = fleet.rows.find((r) => sameMmsi(r, step.turn!.mmsi))
    if (row) row.trueHeading = step.turn.trueHeading
  }
  if (step.retime) {
    const row = fleet.rows.find((r) => sameMmsi(r, step.retime!.mmsi))
    if (row) row.msgtime = serviceTime(now)
  }
  const vanish = new Set((step.vanish ?? []).map(String))
  return fleet.rows.filter((row) => !vanish.has(String(row.mmsi)))
}

function installFleetFeed(api: Router, users: UserStore): void {
  api.get('/api/v3/ship/position', (req) => {
    const user = users.authenticate(req)
    const fleet = fleetOf(user.email)
    fleet.polls++
    const step = fleet.steps.shift() ?? {}
    const reply = applyFleetStep(fleet, step, Date.now())
    if (reply === 'http') throw new HttpError(500, 'Posisjonstjenesten svarer ikke.')
    if (reply === 'envelope') return { status: 200, body: { success: false, message: 'Ingen posisjoner nå.' } }
    // Copies, so the page never shares objects with the feed.
    return ok(reply.map((row) => ({ ...row })))
  })
  api.get('/api/v3/yard/position', (req) => {
    users.authenticate(req)
    return ok(YARD_ROWS)
  })
}

function resetFleetFeed(): void {
  fleetsByEmail.clear()
}

function installFleetFeedControl(api: Router, guard: (req: StandinRequest) => void, users: UserStore): void {
  api.post('/__test/ship-position', (req) => {
    guard(req)
    const body = objectBody(req)
    const email = String(body.email ?? '')
    if (!users.find(email)) throw new HttpError(404, 'Fant ikke brukeren.')
    if (!Array.isArray(body.steps) || body.steps.length > 1000) throw new HttpError(400, 'Ugyldig felt: steps.')
    fleetOf(email).steps.push(...(body.steps as FleetStep[]))
    return ok()
  })
  api.get('/__test/ship-position', (req) => {
    guard(req)
    const fleet = fleetsByEmail.get(req.query.get('email') ?? '')
    return ok({ polls: fleet?.polls ?? 0, stepsLeft: fleet?.steps.length ?? 0, rows: fleet?.rows ?? [] })
  })
}

// ---- The past track and the manual position ----------------------------------------------------------------------
//
// POST /api/v1/ship/past-track {mmsi, hours, days} answers the ship's reported positions over the span, newest first,
// one every 15 minutes (at least 3, at most 48), ending at the ship's present place; every fifth point from the
// fourth on has no coordinates. The own fleet's ships (as the user's feed has them) and the sample ships are known;
// another MMSI gets no points.
// PUT /api/v3/ship/edit-ship/update-position {mmsi, latitude, longitude, trueHeading, msgtime} checks the body,
// records it and moves the ship in the user's fleet feed (the next poll shows it there).
//
// Test control POST /__test/ship-track {email, failTrack?, delayTrackMs?, refusePosition?}: the user's past-track
// requests fail with 500 and that message, wait that long, or the position updates answer {success: false,
// message}. GET /__test/ship-track?email= shows the user's past-track requests and recorded position updates.

interface TrackSettings {
  failTrack?: string
  delayTrackMs?: number
  refusePosition?: string
}

interface TrackRecord {
  settings: TrackSettings
  trackRequests: Record<string, unknown>[]
  positions: Record<string, unknown>[]
}

const TRACK_STEP_MS = 15 * 60_000
const MAX_TRACK_POINTS = 48
const trackRecords = new Map<string, TrackRecord>()

function trackRecordOf(email: string): TrackRecord {
  let record = trackRecords.get(email)
  if (!record) {
    record = { settings: {}, trackRequests: [], positions: [] }
    trackRecords.set(email, record)
  }
  return record
}

function resetTrackAndPosition(): void {
  trackRecords.clear()
}

/** The ship's present row: the user's fleet feed first, then the sample's position download. */
function presentRowOf(email: string, mmsi: unknown): Record<string, unknown> | null {
  const own = fleetOf(email).rows.find((row) => sameMmsi(row, mmsi))
  if (own) return own
  const ship = shipsOf(SAMPLE_SHIPS).find((row) => String(row.mmsi) === String(mmsi))
  return ship ? positionOf(ship, Date.now()) : null
}

function presentPlace(row: Record<string, unknown>): { lat: number; lon: number } {
  const pair = typeof row.lat_lon === 'string' ? row.lat_lon.split(',').map(Number) : []
  const lat = Number(row.latitude ?? row.lat ?? pair[0])
  const lon = Number(row.longitude ?? row.lon ?? pair[1])
  return { lat: Number.isFinite(lat) ? lat : 64, lon: Number.isFinite(lon) ? lon : 10 }
}

export function pastTrackPoints(row: Record<string, unknown>, hours: number, now: number): Record<string, unknown>[] {
  const count = Math.min(MAX_TRACK_POINTS, Math.max(3, Math.round((hours * 3_600_000) / TRACK_STEP_MS)))
  const { lat, lon } = presentPlace(row)
  const random = seeded(Number(String(row.mmsi).slice(-6)) * 17 + count)
  const heading = Math.floor(random() * 360)
  const radians = (heading * Math.PI) / 180
  return Array.from({ length: count }, (_, back) => {
    const msgtime = serviceTime(now - back * TRACK_STEP_MS)
    if (back % 5 === 3) return { latitude: null, longitude: '', trueHeading: null, courseOverGround: null, msgtime }
    const distance = back * 0.02
    const point: Record<string, unknown> = {
      latitude: Number((lat - Math.cos(radians) * distance).toFixed(5)),
      longitude: Number((lon - Math.sin(radians) * distance * 2).toFixed(5)),
      courseOverGround: heading,
      msgtime,
    }
    // Some points carry their coordinates as text, and some only a course.
    if (back % 4 === 1) Object.assign(point, { latitude: String(point.latitude), longitude: String(point.longitude) })
    if (back % 3 !== 2) point.trueHeading = heading
    return point
  })
}

function positionUpdateOf(body: Record<string, unknown>): Record<string, unknown> {
  const { mmsi, latitude, longitude, trueHeading, msgtime } = body
  if ((typeof mmsi !== 'number' && typeof mmsi !== 'string') || !/^\d{1,12}$/.test(String(mmsi)))
    throw new HttpError(400, 'Ugyldig felt: mmsi.')
  if (typeof latitude !== 'number' || !(Math.abs(latitude) <= 90)) throw new HttpError(400, 'Ugyldig felt: latitude.')
  if (typeof longitude !== 'number' || !(Math.abs(longitude) <= 180))
    throw new HttpError(400, 'Ugyldig felt: longitude.')
  if (trueHeading !== null && (typeof trueHeading !== 'number' || !(trueHeading >= 0 && trueHeading <= 360)))
    throw new HttpError(400, 'Ugyldig felt: trueHeading.')
  if (msgtime !== null && (typeof msgtime !== 'string' || msgtime.length > 40))
    throw new HttpError(400, 'Ugyldig felt: msgtime.')
  return { mmsi, latitude, longitude, trueHeading, msgtime }
}

function installTrackAndPosition(api: Router, users: UserStore): void {
  api.post('/api/v1/ship/past-track', async (req) => {
    const user = users.authenticate(req)
    const body = objectBody(req)
    const record = trackRecordOf(user.email)
    record.trackRequests.push({ mmsi: body.mmsi, hours: body.hours, days: body.days })
    const hours = body.hours
    if (typeof hours !== 'number' || !(hours > 0 && hours <= 336)) throw new HttpError(400, 'Ugyldig felt: hours.')
    if (body.days !== Math.ceil(hours / 24)) throw new HttpError(400, 'Ugyldig felt: days.')
    const { delayTrackMs, failTrack } = record.settings
    if (delayTrackMs) await new Promise((resolve) => setTimeout(resolve, Math.min(delayTrackMs, 120_000)))
    if (failTrack) throw new HttpError(500, failTrack)
    const row = presentRowOf(user.email, body.mmsi)
    return ok(row ? pastTrackPoints(row, hours, Date.now()) : [])
  })
  api.put('/api/v3/ship/edit-ship/update-position', (req) => {
    const user = users.authenticate(req)
    const update = positionUpdateOf(objectBody(req))
    const record = trackRecordOf(user.email)
    if (record.settings.refusePosition)
      return { status: 200, body: { success: false, message: record.settings.refusePosition } }
    const row = presentRowOf(user.email, update.mmsi)
    if (!row) throw new HttpError(404, 'Fant ikke skipet.')
    record.positions.push(update)
    const own = fleetOf(user.email).rows.find((r) => sameMmsi(r, update.mmsi))
    if (own) {
      Object.assign(own, { latitude: update.latitude, longitude: update.longitude })
      delete own.lat_lon
      if (update.trueHeading !== null) own.trueHeading = update.trueHeading
      own.msgtime = update.msgtime ?? serviceTime(Date.now())
    }
    return ok()
  })
}

function installTrackAndPositionControl(api: Router, guard: (req: StandinRequest) => void, users: UserStore): void {
  api.post('/__test/ship-track', (req) => {
    guard(req)
    const body = objectBody(req)
    const email = String(body.email ?? '')
    if (!users.find(email)) throw new HttpError(404, 'Fant ikke brukeren.')
    const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : undefined)
    trackRecordOf(email).settings = {
      failTrack: text(body.failTrack),
      delayTrackMs: typeof body.delayTrackMs === 'number' ? body.delayTrackMs : undefined,
      refusePosition: text(body.refusePosition),
    }
    return ok()
  })
  api.get('/__test/ship-track', (req) => {
    guard(req)
    const record = trackRecords.get(req.query.get('email') ?? '')
    return ok({ trackRequests: record?.trackRequests ?? [], positions: record?.positions ?? [] })
  })
}
