// Which hosts get a TCP port inspection, in which order and how many at once. Two waiting queues: a high one for
// hosts that answer and a background one for known devices that do not. At most two inspections run at once, at
// most one of them from the background queue, so a free slot is always left for a host that answers. A host is
// inspected again when its last inspection is 300 s old, or at once when it has just come back.
//
// Everything here runs on the page's event thread, one step at a time; the inspect call and the clock come in
// from outside so the rules can be driven by tests.
import type { HostInspection, OpenPort } from '@/host/network'
import { errorText } from '@/lib/errorText'
import type { InspectionPriority, NetworkHost } from './hosts'

/** A port as an inspection found it, with when it was last found and how many inspections missed it since. */
export interface SeenPort extends OpenPort {
  lastSeenAtMs: number
  missedScans: number
}

export const MAX_RUNNING = 2
export const MAX_RUNNING_BACKGROUND = 1
export const REINSPECT_AGE_MS = 300_000
export const INSPECTION_TIMEOUT_MS = 1200
/** Inspections in a row that miss a port before it is dropped. */
export const PORT_DROP_AFTER_MISSES = 3

export const inspectionPorts: readonly number[] = Object.freeze([
  5900, 80, 443, 445, 3389, 22, 23, 102, 502, 4840, 44818, 48898, 1883, 53, 135, 139, 1433, 3306, 5432, 8000, 8080,
  8443, 9100, 21, 25, 110, 143,
])

/** The new port list: the found ports confirmed now, the others kept until their third miss, by port number. */
export function mergeOpenPorts(
  previous: readonly SeenPort[],
  found: readonly OpenPort[],
  scannedAtMs: number,
): SeenPort[] {
  const foundNumbers = new Set(found.map((p) => p.port))
  const merged: SeenPort[] = found.map((p) => ({ ...p, lastSeenAtMs: scannedAtMs, missedScans: 0 }))
  for (const p of previous) {
    if (foundNumbers.has(p.port)) continue
    const missedScans = (p.missedScans ?? 0) + 1
    if (missedScans < PORT_DROP_AFTER_MISSES) merged.push({ ...p, missedScans })
  }
  return merged.sort((a, b) => a.port - b.port)
}

export interface SchedulerDeps {
  getHost(ip: string): NetworkHost | undefined
  /** Puts a changed copy of a record at its address. */
  setHost(host: NetworkHost): void
  inspect(ip: string, ports: number[], timeoutMs: number): Promise<HostInspection>
  /** The page clock, ms since 1970. */
  now(): number
}

export interface InspectionScheduler {
  requestInspection(ip: string, force?: boolean, priority?: InspectionPriority): void
  pumpInspections(): void
  readonly highQueue: readonly string[]
  readonly backgroundQueue: readonly string[]
  readonly queuedSet: ReadonlySet<string>
  readonly runningCount: number
  readonly runningBackgroundCount: number
}

export function createInspectionScheduler(deps: SchedulerDeps): InspectionScheduler {
  const highQueue: string[] = []
  const backgroundQueue: string[] = []
  const queuedSet = new Set<string>()
  let runningCount = 0
  let runningBackgroundCount = 0

  function update(ip: string, change: (host: NetworkHost) => NetworkHost): void {
    const host = deps.getHost(ip)
    if (host) deps.setHost(change(host))
  }

  function requestInspection(ip: string, force = false, priority: InspectionPriority = 'background'): void {
    const host = deps.getHost(ip)
    if (!host || host.inspectionStatus === 'scanning') return
    if (queuedSet.has(ip)) {
      if (priority === 'high' && !highQueue.includes(ip)) {
        const at = backgroundQueue.indexOf(ip)
        if (at >= 0) backgroundQueue.splice(at, 1)
        highQueue.unshift(ip)
      }
      pumpInspections()
      return
    }
    const due = host.inspectedAtMs === null || deps.now() - host.inspectedAtMs >= REINSPECT_AGE_MS
    if (!force && !due) return
    queuedSet.add(ip)
    ;(priority === 'high' ? highQueue : backgroundQueue).push(ip)
    deps.setHost({ ...host, inspectionStatus: 'queued', inspectionError: null })
    pumpInspections()
  }

  function pumpInspections(): void {
    while (runningCount < MAX_RUNNING) {
      let ip: string | undefined
      let background = false
      if (highQueue.length > 0) ip = highQueue.shift()
      else if (backgroundQueue.length > 0 && runningBackgroundCount < MAX_RUNNING_BACKGROUND) {
        ip = backgroundQueue.shift()
        background = true
      } else return
      queuedSet.delete(ip!)
      runningCount++
      if (background) runningBackgroundCount++
      void inspectHost(ip!).finally(() => {
        runningCount--
        if (background) runningBackgroundCount--
        pumpInspections()
      })
    }
  }

  async function inspectHost(ip: string): Promise<void> {
    update(ip, (host) => ({ ...host, inspectionStatus: 'scanning', inspectionError: null }))
    try {
      const r = await deps.inspect(ip, [...inspectionPorts], INSPECTION_TIMEOUT_MS)
      // Pings may have changed the record during the scan: build on the current one.
      update(ip, (host) => {
        const next: NetworkHost = {
          ...host,
          hostname: r.hostname,
          openPorts: mergeOpenPorts(host.openPorts, r.openPorts, r.scannedAtMs),
          inspectionStatus: 'complete',
          inspectionError: null,
          inspectedAtMs: r.scannedAtMs,
          scanDurationMs: r.scanDurationMs,
        }
        if (r.openPorts.length > 0) {
          next.lastTcpOnlineAtMs = r.scannedAtMs
          next.lastOnlineAtMs = r.scannedAtMs
          next.status = 'online'
          if (host.status !== 'online') next.statusChangedAtMs = r.scannedAtMs
        }
        return next
      })
    } catch (error) {
      update(ip, (host) => ({ ...host, inspectionStatus: 'error', inspectionError: errorText(error, String(error)) }))
    }
  }

  return {
    requestInspection,
    pumpInspections,
    get highQueue() {
      return highQueue
    },
    get backgroundQueue() {
      return backgroundQueue
    },
    get queuedSet() {
      return queuedSet
    },
    get runningCount() {
      return runningCount
    },
    get runningBackgroundCount() {
      return runningBackgroundCount
    },
  }
}
