// The network monitor page's state: one record per address, fed by the host's ping stream and the inspection
// scheduler, and the filters of its table. The page keeps pinging and inspecting while its tab is in the
// background; only closing the tab ends the monitor.
import { computed, nextTick, ref, shallowReactive } from 'vue'
import { listenHostEvent } from '@/host/events'
import { inspectNetworkHost, startNetworkMonitor, stopNetworkMonitor, type PingResult } from '@/host/network'
import { errorText } from '@/lib/errorText'
import {
  OFFLINE_INTERVAL_MS,
  ONLINE_INTERVAL_MS,
  PING_TIMEOUT_MS,
  SWEEP_PERIOD_MS,
  applyPingBatch,
  compareIpv4Text,
  createHost,
  filterHosts,
  isUp,
  priorityIps,
  targetIps,
  type NetworkHost,
  type StatusFilter,
} from './hosts'
import { createInspectionScheduler } from './scheduler'

/** The performance entry of one applied ping batch and the table update after it. */
export const BATCH_MEASURE = 'zelmo:network-ping-batch'

export function useNetworkMonitor() {
  const hosts = shallowReactive(new Map<string, NetworkHost>(targetIps.map((ip) => [ip, createHost(ip)])))
  const running = ref(false)
  const starting = ref(false)
  const errorLine = ref('')
  const lastBatchAt = ref<number | null>(null)
  /** The page clock at the last redraw cause; the table's ages are measured against it. */
  const nowMs = ref(Date.now())
  const search = ref('')
  const statusFilter = ref<StatusFilter>('online')
  const systemFilter = ref('all')
  const selectedIp = ref<string | null>(null)

  const scheduler = createInspectionScheduler({
    getHost: (ip) => hosts.get(ip),
    setHost: (host) => hosts.set(host.ip, host),
    inspect: inspectNetworkHost,
    now: () => Date.now(),
  })
  const { requestInspection } = scheduler

  const shownHosts = computed(() =>
    filterHosts(hosts.values(), { status: statusFilter.value, system: systemFilter.value, search: search.value }),
  )
  const counts = computed(() => {
    let online = 0
    let offline = 0
    let pending = 0
    for (const host of hosts.values()) {
      if (isUp(host)) online++
      else if (host.status === 'offline') offline++
      else pending++
    }
    return { online, offline, pending }
  })
  // The same list again while nobody came or went, so the tools panel is not redrawn with every batch.
  const onlineIps = computed<string[]>((previous) => {
    const ips = [...hosts.values()]
      .filter(isUp)
      .map((h) => h.ip)
      .sort(compareIpv4Text)
    return previous && previous.length === ips.length && previous.every((ip, i) => ip === ips[i]) ? previous : ips
  })
  const selectedHost = computed(() => (selectedIp.value === null ? null : (hosts.get(selectedIp.value) ?? null)))

  function onPingBatch(results: PingResult[]): void {
    if (!Array.isArray(results)) return
    const startedAt = performance.now()
    applyPingBatch(hosts, results, requestInspection)
    const now = Date.now()
    lastBatchAt.value = now
    nowMs.value = now
    running.value = true
    // One timing entry per batch, from its arrival to the table's update (the benchmark observes it); dropped
    // from the buffer at once so a page left open for days does not collect them.
    void nextTick(() => {
      performance.measure(BATCH_MEASURE, { start: startedAt, detail: { results: results.length } })
      performance.clearMeasures(BATCH_MEASURE)
    })
  }

  async function startMonitor(): Promise<void> {
    if (starting.value) return
    starting.value = true
    errorLine.value = ''
    try {
      await startNetworkMonitor({
        targetIps: [...targetIps],
        priorityIps: [...priorityIps],
        timeoutMs: PING_TIMEOUT_MS,
        onlineIntervalMs: ONLINE_INTERVAL_MS,
        offlineIntervalMs: OFFLINE_INTERVAL_MS,
      })
      running.value = true
    } catch (error) {
      running.value = false
      errorLine.value = errorText(error, String(error))
    } finally {
      starting.value = false
    }
  }

  async function stopMonitor(): Promise<void> {
    try {
      await stopNetworkMonitor()
      running.value = false
    } catch (error) {
      errorLine.value = errorText(error, String(error))
    }
  }

  function toggleMonitor(): void {
    void (running.value ? stopMonitor() : startMonitor())
  }

  function sweepInspections(): void {
    nowMs.value = Date.now()
    const all = [...hosts.values()].sort((a, b) => compareIpv4Text(a.ip, b.ip))
    for (const host of all) if (isUp(host)) requestInspection(host.ip, false, 'high')
    for (const host of all) {
      if (!isUp(host) && host.definitions.length > 0) requestInspection(host.ip, false, 'background')
    }
  }

  let unsubscribe: (() => void) | null = null
  let sweepTimer: ReturnType<typeof setInterval> | null = null
  let closed = false

  /** The page's start: the ping stream, the monitor, the first inspections, then the sweep. */
  async function mount(): Promise<void> {
    try {
      unsubscribe = listenHostEvent('network-ping-batch', onPingBatch)
    } catch (error) {
      errorLine.value = errorText(error, String(error))
      return
    }
    await startMonitor()
    // Closed while the start was on its way: the monitor it may have started belongs to no page.
    if (closed) {
      void stopNetworkMonitor().catch(() => {})
      return
    }
    for (const ip of priorityIps) {
      requestInspection(ip, false, hosts.get(ip)?.status === 'online' ? 'high' : 'background')
    }
    sweepTimer = setInterval(sweepInspections, SWEEP_PERIOD_MS)
  }

  /** The page's end: no more pings reach it and the host's monitor stops; queued inspections may still finish. */
  function unmount(): void {
    closed = true
    unsubscribe?.()
    unsubscribe = null
    if (sweepTimer !== null) clearInterval(sweepTimer)
    sweepTimer = null
    void stopNetworkMonitor().catch(() => {})
  }

  return {
    hosts,
    running,
    starting,
    errorLine,
    lastBatchAt,
    nowMs,
    search,
    statusFilter,
    systemFilter,
    selectedIp,
    selectedHost,
    shownHosts,
    counts,
    onlineIps,
    scheduler,
    onPingBatch,
    startMonitor,
    stopMonitor,
    toggleMonitor,
    sweepInspections,
    mount,
    unmount,
  }
}
