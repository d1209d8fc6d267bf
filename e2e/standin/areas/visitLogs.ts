// The page-visit log: start, heartbeat and end of a visit, each for the signed-in user's own visits only.
import { HttpError, objectBody, ok, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'

const PAGE_TYPES = new Set(['ship', 'map', 'document', 'yard', 'settings', 'dashboard', 'other'])
const MAX_TEXT = 2000

export interface Visit {
  id: number
  userId: number
  userEmail: string
  sessionId: string
  pageType: string
  resourceId: string | null
  routeName: string | null
  routePath: string
  startedAt: number
  lastHeartbeatAt: number | null
  heartbeats: number
  endedAt: number | null
}

function text(value: unknown, field: string, optional = false): string | null {
  if (value === undefined && optional) return null
  if (typeof value !== 'string' || value.length > MAX_TEXT || (!optional && value === '')) {
    throw new HttpError(400, `Ugyldig felt: ${field}.`)
  }
  return value
}

export const visitLogsArea: AreaFactory = ({ users }) => {
  let visits: Visit[] = []

  function ownVisit(req: StandinRequest): Visit {
    const user = users.authenticate(req)
    const visit = visits.find((v) => String(v.id) === req.params.id && v.userId === user.id)
    const { sessionId } = objectBody(req)
    if (!visit) throw new HttpError(404, 'Fant ikke besøket.')
    if (sessionId !== visit.sessionId) throw new HttpError(400, 'Besøket hører til en annen økt.')
    return visit
  }

  return {
    name: 'visit-logs',
    install({ api }) {
      api.post('/api/v3/visit-logs/start', (req) => {
        const user = users.authenticate(req)
        const body = objectBody(req)
        const pageType = text(body.pageType, 'pageType')!
        if (!PAGE_TYPES.has(pageType)) throw new HttpError(400, 'Ugyldig felt: pageType.')
        const visit: Visit = {
          id: visits.length + 1,
          userId: user.id,
          userEmail: user.email,
          sessionId: text(body.sessionId, 'sessionId')!,
          pageType,
          resourceId: text(body.resourceId, 'resourceId', true),
          routeName: text(body.routeName, 'routeName', true),
          routePath: text(body.routePath, 'routePath')!,
          startedAt: Date.now(),
          lastHeartbeatAt: null,
          heartbeats: 0,
          endedAt: null,
        }
        visits.push(visit)
        return ok({ id: visit.id })
      })
      api.patch('/api/v3/visit-logs/:id/heartbeat', (req) => {
        const visit = ownVisit(req)
        if (visit.endedAt === null) {
          visit.lastHeartbeatAt = Date.now()
          visit.heartbeats++
        }
        return ok({ id: visit.id })
      })
      api.patch('/api/v3/visit-logs/:id/end', (req) => {
        const visit = ownVisit(req)
        visit.endedAt ??= Date.now()
        return ok({ id: visit.id })
      })
    },
    reset() {
      visits = []
    },
    snapshot: () => visits,
  }
}
