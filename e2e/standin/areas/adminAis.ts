// The global AIS watch list (administrators only): ships by MMSI with their last received position. Positions
// come as ISO times with a zone or as "YYYY-MM-DD HH:MM:SS" in UTC, as the real service sends both.
// Test control POST /__test/admin-ais {limit?: number | null, omitLimit?: boolean, fail?: string | null,
// vessels?: [...] } sets the list's limit (or leaves it out of the reply), makes every call fail with a 500 and the
// given text, or puts the given entries in place of the list.
import { HttpError, objectBody, ok, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'

interface WatchedVessel {
  mmsi: string
  label: string
  enabled: boolean
  position_time: string | null
  position: { name: string | null; latitude: number; longitude: number } | null
}

const DEFAULT_LIMIT = 200
const MMSI = /^[1-9][0-9]{8}$/

function sampleVessels(now: number): WatchedVessel[] {
  const utcBlank = (time: number) =>
    new Date(time)
      .toISOString()
      .replace('T', ' ')
      .replace(/\.\d{3}Z$/, '')
  return [
    {
      mmsi: '257123456',
      label: 'Sjøløper',
      enabled: true,
      position_time: new Date(now - 5 * 60_000).toISOString(),
      position: { name: 'SJOLOPER', latitude: 62.47231, longitude: 6.15442 },
    },
    {
      mmsi: '231987654',
      label: '',
      enabled: true,
      position_time: utcBlank(now - 3 * 3_600_000),
      position: { name: 'FAROE BRIS', latitude: 62.00915, longitude: -6.77164 },
    },
    {
      mmsi: '219000111',
      label: 'Havørn',
      enabled: true,
      position_time: utcBlank(now - 2 * 86_400_000),
      position: { name: 'HAVORN', latitude: 55.67594, longitude: 12.56553 },
    },
    { mmsi: '538004321', label: 'Nordstjerne', enabled: true, position_time: null, position: null },
    {
      mmsi: '257555000',
      label: 'Kystgutt',
      enabled: false,
      position_time: new Date(now - 30 * 60_000).toISOString(),
      position: { name: 'KYSTGUTT', latitude: 58.97005, longitude: 5.73311 },
    },
  ]
}

export const adminAisArea: AreaFactory = ({ users }) => {
  let vessels = sampleVessels(Date.now())
  let limit: number | null = DEFAULT_LIMIT
  let fail: string | null = null

  function admin(req: StandinRequest): void {
    users.requireAdmin(req)
    if (fail) throw new HttpError(500, fail)
  }

  function entry(req: StandinRequest): WatchedVessel {
    const vessel = vessels.find((v) => v.mmsi === req.params.mmsi)
    if (!vessel) throw new HttpError(404, 'Skipet finnes ikke i listen.')
    return vessel
  }

  const list = () => ({ vessels, ...(limit !== null && { limit }) })

  return {
    name: 'admin-ais',
    install({ api }) {
      api.get('/api/v3/admin/ais/vessels', (req) => {
        admin(req)
        return ok(list())
      })
      api.post('/api/v3/admin/ais/vessels', (req) => {
        admin(req)
        const body = objectBody(req)
        const mmsi = typeof body.mmsi === 'string' || typeof body.mmsi === 'number' ? String(body.mmsi).trim() : ''
        if (!MMSI.test(mmsi)) throw new HttpError(400, 'MMSI må bestå av 9 sifre og kan ikke begynne med 0.')
        const label = body.label === undefined || body.label === null ? '' : body.label
        if (typeof label !== 'string' || label.length > 120) throw new HttpError(400, 'Navnet kan være høyst 120 tegn.')
        if (vessels.some((v) => v.mmsi === mmsi)) throw new HttpError(409, 'Skipet er allerede i listen.')
        const max = limit ?? DEFAULT_LIMIT
        if (vessels.length >= max) throw new HttpError(409, `Listen er full (${max} skip).`)
        const vessel: WatchedVessel = { mmsi, label: label.trim(), enabled: true, position_time: null, position: null }
        vessels.push(vessel)
        return ok(vessel)
      })
      api.patch('/api/v3/admin/ais/vessels/:mmsi', (req) => {
        admin(req)
        const vessel = entry(req)
        const { enabled } = objectBody(req)
        if (typeof enabled !== 'boolean') throw new HttpError(400, 'enabled må være true eller false.')
        vessel.enabled = enabled
        return ok(vessel)
      })
      api.delete('/api/v3/admin/ais/vessels/:mmsi', (req) => {
        admin(req)
        const vessel = entry(req)
        vessels = vessels.filter((v) => v !== vessel)
        return ok({ mmsi: vessel.mmsi })
      })
    },
    reset() {
      vessels = sampleVessels(Date.now())
      limit = DEFAULT_LIMIT
      fail = null
    },
    snapshot: () => list(),
    installTestControl(api, guard) {
      api.post('/__test/admin-ais', (req) => {
        guard(req)
        const body = objectBody(req)
        if ('limit' in body) limit = typeof body.limit === 'number' ? body.limit : null
        if ('fail' in body) fail = typeof body.fail === 'string' && body.fail ? body.fail : null
        if (Array.isArray(body.vessels)) vessels = body.vessels as WatchedVessel[]
        return ok(list())
      })
    },
  }
}
