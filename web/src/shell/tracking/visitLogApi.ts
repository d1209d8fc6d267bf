// The service's page-visit log: start a visit, keep it alive, end it.
import { API_BASE_V3, trimTrailingSlashes } from '../service/baseUrls'
import { authFetch } from '../service/authFetch'
import { serviceJson } from '../service/serviceJson'
import { visitSessionId } from './visitSession'

export const VISIT_START_FALLBACK = 'Kunne ikke starte besøkslogg.'

export type VisitId = string | number

export interface VisitStart {
  pageType: string
  resourceId?: string
  routeName?: string
  routePath: string
}

const visitLogs = `${trimTrailingSlashes(API_BASE_V3)}/visit-logs`

const jsonRequest = (method: string, body: unknown, keepalive = false): RequestInit => ({
  method,
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
  keepalive,
})

function send(path: string, method: string, body: unknown, keepalive = false): Promise<Response> {
  return authFetch(`${visitLogs}${path}`, jsonRequest(method, body, keepalive))
}

// The service gives the id; it is written into paths encoded, never as raw text.
const visitPath = (id: VisitId, action: string) => `/${encodeURIComponent(String(id))}/${action}`

export function visitLogApi() {
  return {
    async logVisit(record: VisitStart): Promise<VisitId> {
      const data = await serviceJson<{ id?: unknown } | null>(
        `${visitLogs}/start`,
        VISIT_START_FALLBACK,
        jsonRequest('POST', { ...record, sessionId: visitSessionId() }),
      )
      const id = data?.id
      // Without a usable id there is nothing to end or keep alive later.
      if (typeof id !== 'number' && (typeof id !== 'string' || id === '')) throw new Error(VISIT_START_FALLBACK)
      return id
    },
    async heartbeat(id: VisitId): Promise<void> {
      await send(visitPath(id, 'heartbeat'), 'PATCH', { sessionId: visitSessionId() })
    },
    async endVisit(id: VisitId, keepalive = false): Promise<void> {
      await send(visitPath(id, 'end'), 'PATCH', { sessionId: visitSessionId() }, keepalive)
    },
  }
}
