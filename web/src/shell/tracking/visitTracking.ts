// Page-visit logging: after every completed navigation the visit left ends and one for the page entered starts;
// an open visit sends a heartbeat every 15 s, and page hide ends it with a request that outlives the document.
// Navigation never waits: steps queue on one chain and run strictly one after another.
import type { RouteLocationNormalized, Router } from 'vue-router'
import { visitLogApi, type VisitId, type VisitStart } from './visitLogApi'

export const HEARTBEAT_INTERVAL_MS = 15_000
const PAGE_TYPES = new Set(['ship', 'map', 'document', 'yard', 'settings', 'dashboard', 'other'])

/** The start record, its fields in the service's order; a field without a value is left out. */
export function visitStartRecord(to: RouteLocationNormalized): VisitStart {
  const pageType = to.meta.pageType
  const param = typeof to.meta.resourceParam === 'string' ? to.params[to.meta.resourceParam] : undefined
  const resourceId = Array.isArray(param) ? param[0] : param
  return {
    pageType: typeof pageType === 'string' && PAGE_TYPES.has(pageType) ? pageType : 'other',
    ...(typeof resourceId === 'string' && { resourceId }),
    ...(typeof to.name === 'string' && { routeName: to.name }),
    routePath: to.fullPath,
  }
}

let installed = false
let openVisit: VisitId | null = null
let heartbeatTimer: ReturnType<typeof setInterval> | null = null
let chain: Promise<void> = Promise.resolve()

function stopHeartbeat(): void {
  if (heartbeatTimer !== null) clearInterval(heartbeatTimer)
  heartbeatTimer = null
}

function startHeartbeat(): void {
  stopHeartbeat()
  heartbeatTimer = setInterval(() => {
    if (openVisit === null) return
    visitLogApi()
      .heartbeat(openVisit)
      .catch((error) => console.error('[Tracking] Heartbeat feilet:', error))
  }, HEARTBEAT_INTERVAL_MS)
}

async function trackNavigation(to: RouteLocationNormalized, from: RouteLocationNormalized): Promise<void> {
  const api = visitLogApi()
  if (openVisit !== null && to.fullPath !== from.fullPath) {
    stopHeartbeat()
    const leaving = openVisit
    openVisit = null
    await api.endVisit(leaving)
  }
  if (to.meta.skipTracking === true) return
  openVisit = await api.logVisit(visitStartRecord(to))
  startHeartbeat()
}

function endOnPageHide(): void {
  stopHeartbeat()
  if (openVisit === null) return
  const leaving = openVisit
  openVisit = null
  visitLogApi()
    .endVisit(leaving, true)
    .catch((error) => console.error('[Tracking] Kunne ikke avslutte besøk ved lukking:', error))
}

export function installVisitTracking(router: Router): void {
  if (installed) return
  installed = true
  router.afterEach((to, from, failure) => {
    if (failure) return
    chain = chain
      .then(() => trackNavigation(to, from))
      .catch((error) => console.error('[Tracking] Navigasjonslogging feilet:', error))
  })
  window.addEventListener('pagehide', endOnPageHide)
}

/** For tests: waits until every queued step has run. */
export function trackingSettled(): Promise<void> {
  return chain
}
