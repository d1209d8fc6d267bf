// The ship record that the ticket page reads ("/ship/info?ship_id=") and the sample ships' pictures.
import { HttpError, ok, type Reply } from '../http'
import type { AreaFactory } from '../area'
import { SAMPLE_SHIPS, shipPicturePath, shipPictureSvg, standinOrigin } from '../shipSamples'

export const shipInfoArea: AreaFactory = ({ users }) => ({
  name: 'ship-info',
  install({ api }) {
    api.get('/api/v3/ship/info', (req) => {
      users.authenticate(req)
      const text = req.query.get('ship_id') ?? ''
      const ship = /^[1-9]\d{0,9}$/.test(text) ? SAMPLE_SHIPS.find((s) => s.ship_id === Number(text)) : undefined
      if (!ship) throw new HttpError(404, 'Fant ikke fartøyet.')
      const { ship_owner: _owner, ...info } = ship
      return ok({ ...info, img_url: standinOrigin(req.headers.host) + shipPicturePath(ship.ship_id) })
    })
    api.get('/api/v3/ship/picture/:file', (req): Reply => {
      const match = /^(\d{1,10})\.svg$/.exec(req.params.file)
      const ship = match ? SAMPLE_SHIPS.find((s) => s.ship_id === Number(match[1])) : undefined
      if (!ship) throw new HttpError(404, 'Fant ikke bildet.')
      return { status: 200, body: shipPictureSvg(ship), headers: { 'Content-Type': 'image/svg+xml' } }
    })
  },
})
