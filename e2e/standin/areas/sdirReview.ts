// The review queue of ships new in the national ship register (older API, administrators only): the queue, one
// ship's own fields beside the register's, a write of one own field and the end of a ship's review.
// Test control POST /__test/sdir-review {email?, refuse?: boolean, delay?: {shipId, ms} | null, queue?: number}:
// for that administrator answer writes with 200 {success: false} or one ship's reply late; `queue` puts that many
// freshly seeded ships in the queue (for every user).
import { HttpError, objectBody, ok, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'
import { shipName } from './ships'

const OWN_FIELDS = [
  'name',
  'call_sign',
  'yard_1',
  'yard_2',
  'build_number_1',
  'build_number_2',
  'ship_owner',
  'imo',
  'build_year',
  'design',
] as const
const MAX_VALUE = 200
const FIRST_ID = 7001

type ReviewShip = Record<string, string | number | null> & { ship_id: number }

interface ReviewSettings {
  refuse?: boolean
  delay?: { shipId: string; ms: number }
}
const settingsByEmail = new Map<string, ReviewSettings>()

const YARDS = ['Ørnes Båtbyggeri', 'Fjordverftet Ålvik', 'Kystverft Sæbø', 'Nordverft']
const OWNERS = ['Havbruk Øst AS', 'Fjordlaks AS', 'Nordkyst Rederi AS']
const MODELS = ['ZQ 1500', 'Multicat 15', 'Arbeidsbåt 12']

/** A seeded ship of the queue; every third differs from the register in a field or two. */
function reviewShip(index: number): ReviewShip {
  const id = FIRST_ID + index
  const name = shipName(1 + (index % 200)).replace(/ \d+$/, '') + ` ${index + 1}`
  const yard = YARDS[index % YARDS.length]
  const imo = 9_800_000 + index
  const differs = index % 3 === 0
  return {
    ship_id: id,
    mmsi: index % 5 === 4 ? null : String(257_500_000 + index),
    sdir_id: `SDIR-${40_000 + index}`,
    name: differs ? name.toLowerCase() : name,
    sdir_name: index % 7 === 6 ? '' : name,
    call_sign: `LK${1000 + index}`,
    sdir_call_sign: `LK${1000 + index}`,
    yard_1: differs ? null : yard,
    sdir_yard: yard,
    yard_2: null,
    build_number_1: String(100 + index),
    sdir_build_number: String(100 + index),
    build_number_2: null,
    ship_owner: OWNERS[index % OWNERS.length],
    sdir_ship_owner: OWNERS[(index + (differs ? 1 : 0)) % OWNERS.length],
    imo: ` ${imo} `,
    sdir_imo: imo,
    build_year: 2010 + (index % 15),
    sdir_build_year: String(2010 + (index % 15)),
    design: null,
    sdir_vessel_model: MODELS[index % MODELS.length],
  }
}

const seededQueue = (count: number) => Array.from({ length: count }, (_, i) => reviewShip(i))

export const sdirReviewArea: AreaFactory = ({ users }) => {
  const sampleCount = process.env.ZELMO_STANDIN_ADMIN_SIZE === 'large' ? 2000 : 8
  let queue = seededQueue(sampleCount)
  const reviewed = new Map<number, string>()

  function admin(req: StandinRequest): ReviewSettings {
    const user = users.requireAdmin(req)
    return settingsByEmail.get(user.email) ?? {}
  }

  function ship(req: StandinRequest): ReviewShip {
    const found = queue.find((s) => String(s.ship_id) === req.params.id)
    if (!found) throw new HttpError(404, 'Fant ikke skipet.')
    return found
  }

  const refusal = (message: string) => ({ status: 200, body: { success: false, message } })

  return {
    name: 'sdir-review',
    install({ api }) {
      api.get('/api/v1/sdir/review/list/new', (req) => {
        admin(req)
        return ok(
          queue
            .filter((s) => !reviewed.has(s.ship_id))
            .map((s) => ({ ship_id: s.ship_id, name: s.name, sdir_name: s.sdir_name, mmsi: s.mmsi })),
        )
      })
      api.get('/api/v1/sdir/review/ship/:id', async (req) => {
        const settings = admin(req)
        const found = ship(req)
        if (settings.delay && settings.delay.shipId === req.params.id) {
          await new Promise((resolve) => setTimeout(resolve, settings.delay!.ms))
        }
        return ok(found)
      })
      api.patch('/api/v1/sdir/review/:id/field', (req) => {
        const settings = admin(req)
        const found = ship(req)
        const { field, value } = objectBody(req)
        if (typeof field !== 'string' || !(OWN_FIELDS as readonly string[]).includes(field)) {
          throw new HttpError(400, `Ukjent felt: ${String(field)}.`)
        }
        if (value !== null && (typeof value !== 'string' || value.length > MAX_VALUE)) {
          throw new HttpError(400, `Verdien må være tekst på høyst ${MAX_VALUE} tegn, eller null.`)
        }
        if (settings.refuse) return refusal('Feltet kunne ikke lagres.')
        found[field] = value
        return ok()
      })
      api.patch('/api/v1/sdir/review/:id/status', (req) => {
        const settings = admin(req)
        const found = ship(req)
        const { status } = objectBody(req)
        if (status !== 'ok' && status !== 'vis_senere') throw new HttpError(400, 'Ugyldig status.')
        if (settings.refuse) return refusal('Statusen kunne ikke lagres.')
        reviewed.set(found.ship_id, status)
        return ok()
      })
    },
    reset() {
      queue = seededQueue(sampleCount)
      reviewed.clear()
      settingsByEmail.clear()
    },
    snapshot: () => ({ queue, reviewed: Object.fromEntries(reviewed) }),
    installTestControl(api, guard) {
      api.post('/__test/sdir-review', (req) => {
        guard(req)
        const body = objectBody(req)
        if (typeof body.queue === 'number') {
          queue = seededQueue(Math.min(Math.max(0, Math.floor(body.queue)), 5000))
          reviewed.clear()
        }
        if (typeof body.email === 'string') {
          const delay = body.delay as { shipId?: unknown; ms?: unknown } | null | undefined
          settingsByEmail.set(body.email.trim().toLowerCase(), {
            refuse: body.refuse === true,
            ...(delay &&
              typeof delay.ms === 'number' && {
                delay: { shipId: String(delay.shipId), ms: Math.min(delay.ms, 60_000) },
              }),
          })
        }
        return ok()
      })
    },
  }
}
