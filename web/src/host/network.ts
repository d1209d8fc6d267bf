// The host's network commands: adapters, the port check, the host inspection and the ping monitor.
import { invoke } from './seam'

/** One network adapter, as the host's listing produces it. */
export interface NetworkAdapterInfo {
  index: number
  id: string
  name: string
  description: string
  hidden: boolean
  status: string
  enabled: boolean
  mac: string
  /** IPv4 addresses as "address/prefix", e.g. "192.168.250.20/24". */
  addresses: string[]
  dhcp: boolean
  /** Next hop of the default route; "" when there is none. */
  gateway: string
}

export type PortStatus = 'open' | 'closed' | 'timeout'

export interface PortCheckResult {
  ip: string
  port: number
  status: PortStatus
  durationMs: number
}

export interface OpenPort {
  port: number
  service: string
  category: string
  latencyMs: number
}

export interface HostInspection {
  ip: string
  hostname: string | null
  openPorts: OpenPort[]
  scannedAtMs: number
  scanDurationMs: number
}

/** One element of the "network-ping-batch" event. */
export interface PingResult {
  ip: string
  reachable: boolean
  responseMs: number | null
  checkedAtMs: number
  error: string | null
}

export interface NetworkMonitorOptions {
  targetIps: string[]
  priorityIps: string[]
  timeoutMs: number
  onlineIntervalMs: number
  offlineIntervalMs: number
}

export function listNetworkAdapters(): Promise<NetworkAdapterInfo[]> {
  return invoke<NetworkAdapterInfo[]>('list_network_adapters')
}

export function setNetworkAdapterIpv4(settings: {
  index: number
  dhcp: boolean
  ip: string
  prefix: number
  gateway: string
}): Promise<null> {
  return invoke<null>('set_network_adapter_ipv4', { ...settings })
}

export function setNetworkAdapterEnabled(index: number, enabled: boolean): Promise<null> {
  return invoke<null>('set_network_adapter_enabled', { index, enabled })
}

export function checkNetworkPort(ip: string, port: number): Promise<PortCheckResult> {
  return invoke<PortCheckResult>('check_network_port', { ip, port })
}

export function inspectNetworkHost(ip: string, ports: number[], timeoutMs: number): Promise<HostInspection> {
  return invoke<HostInspection>('inspect_network_host', { ip, ports, timeoutMs })
}

export function startNetworkMonitor(options: NetworkMonitorOptions): Promise<null> {
  return invoke<null>('start_network_monitor', { ...options })
}

export function stopNetworkMonitor(): Promise<null> {
  return invoke<null>('stop_network_monitor')
}
