// The network monitor's state of one address and the rules that change it: the ping stream's status rules, the
// table's filters and search, and the texts of its cells. A record is never edited in place: every change puts a
// changed copy at the address, so whoever holds the address sees the change.
import type { PingResult } from '@/host/network'
import { AGO_UNITS, howLongAgo } from '@/lib/serviceTime'
import { devicesAt, deviceIpsOutside250, distinctDeviceIps, type DeviceDefinition } from '@/lib/deviceTable'
import type { SeenPort } from './scheduler'

export type HostStatus = 'pending' | 'online' | 'warning' | 'offline'
export type InspectionStatus = 'idle' | 'queued' | 'scanning' | 'complete' | 'error'

export interface NetworkHost {
  ip: string
  hostname: string | null
  status: HostStatus
  pingReachable: boolean
  responseMs: number | null
  /** Host clock, ms since 1970, of the last ping result. */
  checkedAtMs: number | null
  lastOnlineAtMs: number | null
  lastTcpOnlineAtMs: number | null
  statusChangedAtMs: number | null
  consecutiveFailures: number
  checkCount: number
  error: string | null
  definitions: readonly DeviceDefinition[]
  openPorts: SeenPort[]
  inspectionStatus: InspectionStatus
  inspectedAtMs: number | null
  scanDurationMs: number | null
  inspectionError: string | null
}

export const PING_TIMEOUT_MS = 1000
export const ONLINE_INTERVAL_MS = 1000
export const OFFLINE_INTERVAL_MS = 500
/** Unreachable results in a row after which a host that was seen counts as gone. */
export const FAILURE_LIMIT = 10
/** How long an inspection that found an open port keeps a host online without ping. */
export const TCP_GRACE_MS = 360_000
export const SWEEP_PERIOD_MS = 30_000

export function createHost(ip: string): NetworkHost {
  return {
    ip,
    hostname: null,
    status: 'pending',
    pingReachable: false,
    responseMs: null,
    checkedAtMs: null,
    lastOnlineAtMs: null,
    lastTcpOnlineAtMs: null,
    statusChangedAtMs: null,
    consecutiveFailures: 0,
    checkCount: 0,
    error: null,
    definitions: devicesAt(ip),
    openPorts: [],
    inspectionStatus: 'idle',
    inspectedAtMs: null,
    scanDurationMs: null,
    inspectionError: null,
  }
}

/** Address order: the four dotted parts as numbers, a missing part counting as 0. */
export function compareIpv4Text(a: string, b: string): number {
  const left = a.split('.')
  const right = b.split('.')
  for (let i = 0; i < 4; i++) {
    const difference = Number(left[i] ?? 0) - Number(right[i] ?? 0)
    if (difference !== 0) return difference < 0 ? -1 : 1
  }
  return 0
}

// Sort keys of the addresses the table has sorted before: the table sorts all its rows on every batch.
const addressKeys = new Map<string, number>()

/** The address as one number that sorts like compareIpv4Text (four parts of 0 to 255). */
function addressKey(ip: string): number {
  let key = addressKeys.get(ip)
  if (key === undefined) {
    const parts = ip.split('.')
    key = 0
    for (let i = 0; i < 4; i++) key = key * 256 + Number(parts[i] ?? 0)
    // Parts outside 0-255 do not fit one number; such an address keeps its own order only among equals.
    if (!parts.every((p) => Number(p) >= 0 && Number(p) <= 255)) key = Number.NaN
    addressKeys.set(ip, key)
  }
  return key
}

/** The whole 192.168.250.0/24 subnet plus the device table's addresses elsewhere, in address order (265). */
export const targetIps: readonly string[] = Object.freeze(
  [...new Set([...Array.from({ length: 256 }, (_, i) => `192.168.250.${i}`), ...deviceIpsOutside250])].sort(
    compareIpv4Text,
  ),
)

/** The device table's addresses in table order: pinged and inspected first (113). */
export const priorityIps: readonly string[] = distinctDeviceIps

export type InspectionPriority = 'high' | 'background'
export type RequestInspection = (ip: string, force: boolean, priority: InspectionPriority) => void

/** The record after one ping result. */
export function applyPingResult(prev: NetworkHost, r: PingResult): NetworkHost {
  const failures = r.reachable ? 0 : prev.consecutiveFailures + 1
  const tcpRecent = prev.lastTcpOnlineAtMs !== null && r.checkedAtMs - prev.lastTcpOnlineAtMs < TCP_GRACE_MS
  const seenBefore = prev.lastOnlineAtMs !== null || prev.status === 'online' || prev.status === 'warning'
  const status: HostStatus =
    r.reachable || tcpRecent ? 'online' : seenBefore && failures < FAILURE_LIMIT ? 'warning' : 'offline'
  return {
    ...prev,
    status,
    pingReachable: r.reachable,
    responseMs: r.reachable ? r.responseMs : null,
    checkedAtMs: r.checkedAtMs,
    lastOnlineAtMs: r.reachable ? r.checkedAtMs : prev.lastOnlineAtMs,
    statusChangedAtMs: status !== prev.status ? r.checkedAtMs : prev.statusChangedAtMs,
    consecutiveFailures: failures,
    checkCount: prev.checkCount + 1,
    error: r.error,
  }
}

/**
 * Applies one event's results in order. A reachable result asks for a high-priority inspection, forced when the
 * host has just come back (its previous result was unreachable).
 */
export function applyPingBatch(
  hosts: Map<string, NetworkHost>,
  results: readonly PingResult[],
  requestInspection: RequestInspection,
): void {
  for (const r of results) {
    const prev = hosts.get(r.ip) ?? createHost(r.ip)
    hosts.set(r.ip, applyPingResult(prev, r))
    if (r.reachable) requestInspection(r.ip, !prev.pingReachable, 'high')
  }
}

export type StatusFilter = 'all' | 'defined' | 'online' | 'offline' | 'services'

export const statusFilters: readonly { value: StatusFilter; label: string }[] = [
  { value: 'all', label: 'Alle' },
  { value: 'defined', label: 'Definerte' },
  { value: 'online', label: 'Online' },
  { value: 'offline', label: 'Ingen svar' },
  { value: 'services', label: 'Tjenester' },
]

export interface HostFilter {
  status: StatusFilter
  /** "all" or one of the device table's system names. */
  system: string
  search: string
}

export const isUp = (host: NetworkHost) => host.status === 'online' || host.status === 'warning'

function searchableText(host: NetworkHost): string {
  const parts = [host.ip, host.hostname ?? '']
  for (const d of host.definitions) parts.push(d.name, d.system)
  for (const p of host.openPorts) parts.push(String(p.port), p.service, p.category)
  return parts.join(' ').toLowerCase()
}

/** The hosts that pass the filters, in address order. */
export function filterHosts(hosts: Iterable<NetworkHost>, filter: HostFilter): NetworkHost[] {
  const needle = filter.search.trim().toLowerCase()
  const shown: NetworkHost[] = []
  for (const host of hosts) {
    if (filter.status === 'online' && !isUp(host)) continue
    if (filter.status === 'offline' && host.status !== 'offline') continue
    if (filter.status === 'defined' && host.definitions.length === 0) continue
    if (filter.status === 'services' && host.openPorts.length === 0) continue
    if (filter.system !== 'all' && !host.definitions.some((d) => d.system === filter.system)) continue
    if (needle !== '' && !searchableText(host).includes(needle)) continue
    shown.push(host)
  }
  return shown.sort((a, b) => {
    const left = addressKey(a.ip)
    const right = addressKey(b.ip)
    return Number.isNaN(left) || Number.isNaN(right) ? compareIpv4Text(a.ip, b.ip) : left - right
  })
}

export const statusTexts: Record<HostStatus, string> = {
  pending: 'Venter',
  online: 'Online',
  warning: 'Ustabil',
  offline: 'Ingen svar',
}

const clockFormat = new Intl.DateTimeFormat('nb-NO', { hour: '2-digit', minute: '2-digit', second: '2-digit' })

// The table formats a few hundred times per batch, mostly the same seconds again: formatting is the costly part.
const clockCache = new Map<number, string>()
const CLOCK_CACHE_LIMIT = 2048

/** Local clock time as hours, minutes and seconds; "Ingen data" when unset or 0. */
export function clockText(ms: number | null | undefined): string {
  if (!ms) return 'Ingen data'
  const second = Math.floor(ms / 1000)
  let text = clockCache.get(second)
  if (text === undefined) {
    if (clockCache.size >= CLOCK_CACHE_LIMIT) clockCache.clear()
    text = clockFormat.format(second * 1000)
    clockCache.set(second, text)
  }
  return text
}

/** How long ago `ms` was, by the page clock `nowMs`. */
export function ageText(ms: number | null, nowMs: number): string {
  if (!ms) return 'Aldri sett'
  const clock = () => clockText(ms)
  return howLongAgo(ms, nowMs, {
    underAMinute: (seconds) => (seconds < 10 ? 'Nå' : `${seconds} sek siden`),
    minutes: AGO_UNITS.minutes,
    hours: clock,
    days: clock,
  })
}

/** "Funnet via": what shows the host is there. */
export function foundViaText(host: NetworkHost, nowMs: number): 'Ping' | 'TCP' | 'Ingen' {
  if (host.pingReachable) return 'Ping'
  if (host.lastTcpOnlineAtMs && nowMs - host.lastTcpOnlineAtMs < TCP_GRACE_MS) return 'TCP'
  return 'Ingen'
}

export function pingText(host: NetworkHost): string {
  if (host.pingReachable) {
    if (host.responseMs === null) return 'Svar'
    return host.responseMs === 0 ? '< 1 ms' : `${host.responseMs} ms`
  }
  return host.status === 'pending' ? 'Venter' : 'Timeout'
}

export function inspectionText(host: NetworkHost): string {
  switch (host.inspectionStatus) {
    case 'queued':
      return 'I kø'
    case 'scanning':
      return 'Skanner'
    case 'error':
      return 'Feilet'
    default:
      return host.inspectedAtMs ? clockText(host.inspectedAtMs) : 'Ikke skannet'
  }
}
