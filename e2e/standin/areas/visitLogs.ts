// The page-visit log: start, heartbeat and end of a visit, each for the signed-in user's own visits only; and the
// latest ship-page visits, the user's own or everybody's (/analytics/visits?scope=mine|all).
import { HttpError, objectBody, ok, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'
import type { UserStore } from '../users'
import { applyShipFaults, shipName } from './ships'

const PAGE_TYPES = new Set(['ship', 'map', 'document', 'yard', 'settings', 'dashboard', 'other'])
const MAX_TEXT = 2000

export interface Visit {
  id: number
  userId: number
  userEmail: string
  userName: string
  sessionId: string
  pageType: string
  resourceId: string | null
  resourceName: string | null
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

const visitsByStore = new WeakMap<UserStore, Visit[]>()

/** The visits recorded by the stand-in that holds these users, oldest first (the usage analytics read them). */
export const recordedVisitsOf = (users: UserStore): readonly Visit[] => visitsByStore.get(users) ?? []

export const visitLogsArea: AreaFactory = ({ users }) => {
  const visits: Visit[] = []
  visitsByStore.set(users, visits)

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
          userName: user.name,
          sessionId: text(body.sessionId, 'sessionId')!,
          pageType,
          resourceId: text(body.resourceId, 'resourceId', true),
          resourceName: text(body.resourceName, 'resourceName', true),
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
      api.get('/api/v3/analytics/visits', async (req) => {
        const user = users.authenticate(req)
        await applyShipFaults(user.email, 'analytics-visits')
        const scope = req.query.get('scope') === 'all' ? 'all' : 'mine'
        const limit = Math.max(1, Math.min(Number(req.query.get('limit')) || 10, 100))
        const shipVisits = visits
          .filter((v) => v.pageType === 'ship' && (scope === 'all' || v.userId === user.id))
          .slice(-limit)
          .reverse()
        return ok({
          scope,
          visits: shipVisits.map((v) => {
            const id = Number(v.resourceId)
            return {
              id: v.id,
              resource_id: v.resourceId,
              name: Number.isInteger(id) && id > 0 ? shipName(id) : null,
              resource_name: v.routePath,
              user_name: v.userName,
              started_at: new Date(v.startedAt).toISOString(),
            }
          }),
        })
      })
    },
    reset() {
      visits.length = 0
    },
    snapshot: () => visits,
  }
}
