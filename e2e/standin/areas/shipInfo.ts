// The sample ships' pictures (the ship record itself, "/ship/info", is the ship media area's).
import { HttpError, type Reply } from '../http'
import type { AreaFactory } from '../area'
import { SAMPLE_SHIPS, shipPictureSvg } from '../shipSamples'

export const shipInfoArea: AreaFactory = () => ({
  name: 'ship-info',
  install({ api }) {
    api.get('/api/v3/ship/picture/:file', (req): Reply => {
      const match = /^(\d{1,10})\.svg$/.exec(req.params.file)
      const ship = match ? SAMPLE_SHIPS.find((s) => s.ship_id === Number(match[1])) : undefined
      if (!ship) throw new HttpError(404, 'Fant ikke bildet.')
      return { status: 200, body: shipPictureSvg(ship), headers: { 'Content-Type': 'image/svg+xml' } }
    })
  },
})
