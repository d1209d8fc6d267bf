// The ship page's endpoints: the ship record (/ship/info), the staff's comments (/ship/comments), the ship's
// pictures (/ship/images: list, bytes, multipart upload, main picture, delete) and the map tile fixture
// (/tiles/<style>/<z>/<x>/<y>.png, drawn on demand, open to any origin like a public tile server).
//
// Test control POST /__test/ship-media {shipId, refuse?: {file, message}, keepPrimary?, pictures?: {ship, bytes}}:
// refuse uploads of a file name with a message, keep the main-picture mark when asked to clear it (an older
// service), or seed N pictures of about `bytes` each. GET /__test/ship-media/<shipId> shows the ship's stored rows.
import { HttpError, objectBody, ok, type Reply, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'
import { parseMultipart } from '../multipart'
import { orderItems, resetShipRecords, serviceTime, shipRecords, type Row } from '../shipRecords'
import { shipPicturePath, standinOrigin, SAMPLE_SHIPS as TICKET_SHIPS } from '../shipSamples'
import { isPicture } from './tickets'
import { Picture, seeded } from '../../../web/generators/lib.mjs'
import { TILE_STYLES, tilePng } from '../../../web/generators/map-tiles.gen.mjs'

const MAX_PICTURE_BYTES = 8 << 20
const MAX_COMMENT = 4000
const MAX_SEEDED = 200

interface StoredPicture {
  image_id: number
  ship_id: number
  is_primary: boolean
  description: string
  type: string
  data: Buffer
}
interface StoredComment {
  id: number
  ship_id: number
  bruker: string
  kommentar: string
  timestamp: string
}
interface ShipMediaSettings {
  refuse?: { file: string; message: string }
  keepPrimary?: boolean
}

/** A picture of about `bytes` bytes: sky and sea with noise that does not compress, a hull in `seed`'s hue. */
export function samplePhoto(seed: number, bytes = 40_000): Buffer {
  // Six bits of noise per channel leave deflate about 2.5 bytes a pixel.
  const side = Math.max(64, Math.round(Math.sqrt(bytes / 2.5)))
  const picture = new Picture(side, side)
  const random = seeded(seed)
  const sea = Math.round(side * 0.62)
  const noise = () => Math.floor(random() * 128) - 64
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const [r, g, b] = y < sea ? [150, 190, 220] : [40, 100, 140]
      picture.set(
        x,
        y,
        [r + noise() / 2, g + noise() / 2, Math.min(255, b + noise() / 2)].map(Math.round) as [number, number, number],
      )
    }
  }
  const hue = (seed * 53) % 255
  const hull: [number, number, number] = [hue, 90, 255 - hue]
  picture.fill(
    Math.round(side * 0.15),
    sea - Math.round(side * 0.1),
    Math.round(side * 0.7),
    Math.round(side * 0.1),
    hull,
  )
  return picture.png()
}

const positive = (text: string, what: string): number => {
  if (!/^[1-9]\d{0,9}$/.test(text)) throw new HttpError(404, `Fant ikke ${what}.`)
  return Number(text)
}

export const shipMediaArea: AreaFactory = ({ users }) => {
  let pictures: StoredPicture[] = []
  let comments: StoredComment[] = []
  let nextId = 1
  const settings = new Map<number, ShipMediaSettings>()
  const tileCache = new Map<string, Buffer>()

  const recordsOf = (text: string | null) => {
    const id = /^[1-9]\d{0,9}$/.test(text ?? '') ? Number(text) : 0
    const records = id ? shipRecords(id) : null
    if (!records) throw new HttpError(404, 'Fant ikke fartøyet.')
    return { id, records }
  }

  function info(req: StandinRequest, id: number, general: Row, position: Row, nameChanges: Row[], po: Row[]) {
    const prev = nameChanges.map(({ id: rowId, old_name, changed_at, status }) => ({
      id: rowId,
      name: old_name,
      changed_at,
      status,
    }))
    const ticketShip = TICKET_SHIPS.some((s) => s.ship_id === id)
    return {
      ...general,
      latitude: position.latitude,
      longitude: position.longitude,
      trueHeading: position.trueHeading,
      msgtime: position.msgtime,
      img_url: general.img_url ?? (ticketShip ? standinOrigin(req.headers.host) + shipPicturePath(id) : null),
      // The service sends the earlier names as JSON text for some ships and as a list for others.
      prev_names: id % 2 ? JSON.stringify(prev) : prev,
      po_array: orderItems(id, po),
    }
  }

  const pictureOf = (req: StandinRequest) => {
    const id = positive(req.params.imageId, 'bildet')
    const picture = pictures.find((p) => p.image_id === id)
    if (!picture) throw new HttpError(404, 'Fant ikke bildet.')
    return picture
  }

  const seedPictures = (shipId: number, count: number, bytes: number) => {
    for (let i = 0; i < count; i++) {
      pictures.push({
        image_id: nextId++,
        ship_id: shipId,
        is_primary: i === 0,
        description: `Bilde ${i + 1}`,
        type: 'image/png',
        data: samplePhoto(shipId * 1000 + i, bytes),
      })
    }
  }

  const seedSample = () => {
    // Two ticket ships and a few of the register have pictures; ship 12 has no main picture among them.
    for (const shipId of [12, 14, 2, 8, 40]) seedPictures(shipId, shipId === 14 ? 1 : 3, 20_000)
    for (const picture of pictures) if (picture.ship_id === 12) picture.is_primary = false
    const now = Date.now()
    comments = [1, 2, 12, 14].flatMap((shipId, i) => [
      {
        id: nextId++,
        ship_id: shipId,
        bruker: 'Kari Admin',
        kommentar: 'Sjekket thrusterne ved siste verkstedsopphold.',
        timestamp: serviceTime(now - (i + 2) * 86_400_000),
      },
      {
        id: nextId++,
        ship_id: shipId,
        bruker: 'Ola Nordmann',
        kommentar: 'Kunden ønsker tilbud på ny styremaskin.',
        timestamp: serviceTime(now - (i + 1) * 3_600_000),
      },
    ])
  }
  seedSample()

  return {
    name: 'ship-media',
    install({ api }) {
      api.get('/api/v3/ship/info', (req) => {
        users.authenticate(req)
        const { id, records } = recordsOf(req.query.get('ship_id'))
        return ok(info(req, id, records.general, records.position, records.nameChanges, records.po))
      })

      api.get('/api/v3/ship/comments/:shipId', (req) => {
        users.authenticate(req)
        const { id } = recordsOf(req.params.shipId)
        return ok({ comments: comments.filter((c) => c.ship_id === id).map(({ ship_id: _s, ...c }) => c) })
      })
      api.post('/api/v3/ship/comments/:shipId', (req) => {
        const user = users.authenticate(req)
        const { id } = recordsOf(req.params.shipId)
        const text = objectBody(req).kommentar
        if (typeof text !== 'string' || !text.trim()) throw new HttpError(400, 'Kommentaren kan ikke være tom.')
        if (text.length > MAX_COMMENT) throw new HttpError(400, 'Kommentaren er for lang.')
        const comment = {
          id: nextId++,
          ship_id: id,
          bruker: user.name,
          kommentar: text,
          timestamp: serviceTime(Date.now()),
        }
        comments.push(comment)
        return ok({ id: comment.id })
      })
      api.delete('/api/v3/ship/comments/:commentId', (req) => {
        users.authenticate(req)
        const id = positive(req.params.commentId, 'kommentaren')
        if (!comments.some((c) => c.id === id)) throw new HttpError(404, 'Fant ikke kommentaren.')
        comments = comments.filter((c) => c.id !== id)
        return ok()
      })

      api.get('/api/v3/ship/images/:shipId', (req) => {
        users.authenticate(req)
        const { id } = recordsOf(req.params.shipId)
        const images = pictures
          .filter((p) => p.ship_id === id)
          .map(({ image_id, is_primary, description }) => ({ image_id, is_primary, description }))
        return ok({ images })
      })
      api.get('/api/v3/ship/images/file/:imageId', (req): Reply => {
        users.authenticate(req)
        const picture = pictureOf(req)
        return {
          status: 200,
          body: picture.data,
          headers: { 'Content-Type': picture.type, 'Cache-Control': 'no-store' },
        }
      })
      api.post(
        '/api/v3/ship/images/upload/:shipId',
        async (req) => {
          users.authenticate(req)
          const { id } = recordsOf(req.params.shipId)
          const form = await parseMultipart(req, { fileBytes: MAX_PICTURE_BYTES, fieldBytes: 16, parts: 3 })
          const image = form.files.get('image')
          if (!image) throw new HttpError(400, 'Bildet mangler.')
          const refuse = settings.get(id)?.refuse
          if (refuse && refuse.file === image.filename) throw new HttpError(422, refuse.message)
          const type = isPicture(image.data)
          if (!type) throw new HttpError(400, `«${image.filename}» er ikke et bilde.`)
          const primary = form.fields.get('is_primary') === 'true'
          if (primary) for (const p of pictures) if (p.ship_id === id) p.is_primary = false
          pictures.push({
            image_id: nextId++,
            ship_id: id,
            is_primary: primary,
            description: image.filename.slice(0, 255),
            type,
            data: image.data,
          })
          return ok()
        },
        { maxBodyBytes: MAX_PICTURE_BYTES + 64 * 1024 },
      )
      api.patch('/api/v3/ship/images/:imageId/primary', (req) => {
        users.authenticate(req)
        const picture = pictureOf(req)
        const wanted = objectBody(req).is_primary
        if (typeof wanted !== 'boolean') throw new HttpError(400, 'is_primary må være sann eller usann.')
        if (wanted) {
          for (const p of pictures) if (p.ship_id === picture.ship_id) p.is_primary = false
          picture.is_primary = true
        } else if (!settings.get(picture.ship_id)?.keepPrimary) {
          picture.is_primary = false
        }
        return ok()
      })
      api.delete('/api/v3/ship/images/:imageId', (req) => {
        users.authenticate(req)
        const picture = pictureOf(req)
        pictures = pictures.filter((p) => p !== picture)
        return ok()
      })

      api.get('/tiles/:style/:z/:x/:file', (req): Reply => {
        const { style, z, x, file } = req.params
        const y = /^(\d{1,7})\.png$/.exec(file)?.[1]
        const zoom = /^\d{1,2}$/.test(z) ? Number(z) : -1
        const column = /^\d{1,7}$/.test(x) ? Number(x) : -1
        const row = y === undefined ? -1 : Number(y)
        const size = 2 ** zoom
        if (!TILE_STYLES.includes(style) || zoom < 0 || zoom > 19 || column >= size || row < 0 || row >= size)
          throw new HttpError(404, 'Fant ikke kartflisen.')
        const key = `${style}/${zoom}/${column}/${row}`
        let png = tileCache.get(key)
        if (!png) {
          png = tilePng(style, zoom, column, row)
          if (tileCache.size > 2000) tileCache.clear()
          tileCache.set(key, png)
        }
        return {
          status: 200,
          body: png,
          headers: { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'max-age=3600' },
        }
      })
    },
    reset() {
      pictures = []
      comments = []
      settings.clear()
      resetShipRecords()
      seedSample()
    },
    installTestControl(api, guard) {
      api.post('/__test/ship-media', (req) => {
        guard(req)
        const body = objectBody(req)
        const shipId = Number(body.shipId)
        if (!shipRecords(shipId)) throw new HttpError(404, 'Fant ikke fartøyet.')
        const refuse = body.refuse as ShipMediaSettings['refuse'] | undefined
        settings.set(shipId, {
          refuse:
            refuse && typeof refuse.file === 'string'
              ? { file: refuse.file, message: String(refuse.message) }
              : undefined,
          keepPrimary: body.keepPrimary === true,
        })
        const seed = body.pictures as { ship?: number; bytes?: number } | undefined
        if (seed) {
          const count = Math.min(Math.max(0, Number(seed.ship) || 0), MAX_SEEDED)
          pictures = pictures.filter((p) => p.ship_id !== shipId)
          seedPictures(shipId, count, Math.min(Math.max(1000, Number(seed.bytes) || 40_000), 1 << 20))
        }
        return ok()
      })
      api.get('/__test/ship-media/:shipId', (req) => {
        guard(req)
        const shipId = Number(req.params.shipId)
        const records = shipRecords(shipId)
        if (!records) throw new HttpError(404, 'Fant ikke fartøyet.')
        return ok({
          ...records,
          comments: comments.filter((c) => c.ship_id === shipId),
          pictures: pictures
            .filter((p) => p.ship_id === shipId)
            .map(({ image_id, is_primary, description }) => ({ image_id, is_primary, description })),
        })
      })
    },
  }
}
