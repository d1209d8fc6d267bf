import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { PingResult } from '@/host/network'

const host = vi.hoisted(() => ({
  startNetworkMonitor: vi.fn(),
  stopNetworkMonitor: vi.fn(),
  inspectNetworkHost: vi.fn(),
  unsubscribe: vi.fn(),
  handler: null as ((batch: PingResult[]) => void) | null,
  listenFails: false,
}))
vi.mock('@/host/network', () => ({
  startNetworkMonitor: host.startNetworkMonitor,
  stopNetworkMonitor: host.stopNetworkMonitor,
  inspectNetworkHost: host.inspectNetworkHost,
}))
vi.mock('@/host/events', () => ({
  listenHostEvent: (_name: string, handler: (batch: PingResult[]) => void) => {
    if (host.listenFails) throw new Error('Programmet svarer ikke.')
    host.handler = handler
    return host.unsubscribe
  },
}))

const { useNetworkMonitor } = await import('@/features/network/useNetworkMonitor')

const reachable = (ip: string): PingResult => ({
  ip,
  reachable: true,
  responseMs: 1,
  checkedAtMs: Date.now(),
  error: null,
})
const inspected = () => host.inspectNetworkHost.mock.calls.map(([ip]) => ip)

describe('the monitor page state', () => {
  beforeEach(() => {
    vi.useFakeTimers()
    vi.resetAllMocks()
    host.handler = null
    host.listenFails = false
    host.inspectNetworkHost.mockReturnValue(new Promise(() => {}))
    host.stopNetworkMonitor.mockResolvedValue(null)
  })
  afterEach(() => vi.useRealTimers())

  it('mounts: subscribes, starts the monitor, asks for the device inspections, sweeps every 30 s; unmount undoes it', async () => {
    const monitor = useNetworkMonitor()
    host.startNetworkMonitor.mockImplementation(async () => {
      // A batch that arrives while the start is on its way is applied, and the host it brings online leads.
      host.handler!([reachable('192.168.250.10')])
      return null
    })
    await monitor.mount()
    const [options] = host.startNetworkMonitor.mock.calls[0]!
    expect([options.targetIps.length, options.priorityIps.length]).toEqual([265, 113])
    expect(options).toMatchObject({ timeoutMs: 1000, onlineIntervalMs: 1000, offlineIntervalMs: 500 })
    expect(monitor.running.value).toBe(true)
    // One slot to the host that answered, the other to the first device address in the background.
    expect(inspected()).toEqual(['192.168.250.10', '192.168.250.250'])
    expect(monitor.scheduler.backgroundQueue).toHaveLength(111)
    expect(monitor.shownHosts.value.map((h) => h.ip)).toEqual(['192.168.250.10'])

    host.handler!([reachable('192.168.250.11')])
    expect(monitor.scheduler.highQueue).toEqual(['192.168.250.11'])
    // A device waiting in the background that comes up is pulled to the front by the next sweep.
    monitor.hosts.set('192.168.250.12', { ...monitor.hosts.get('192.168.250.12')!, status: 'online' })
    await vi.advanceTimersByTimeAsync(29_999)
    expect(monitor.scheduler.highQueue).toEqual(['192.168.250.11'])
    await vi.advanceTimersByTimeAsync(1)
    expect(monitor.scheduler.highQueue).toEqual(['192.168.250.12', '192.168.250.11'])

    monitor.unmount()
    expect(host.unsubscribe).toHaveBeenCalledTimes(1)
    expect(host.stopNetworkMonitor).toHaveBeenCalledTimes(1)
    monitor.hosts.set('192.168.250.13', { ...monitor.hosts.get('192.168.250.13')!, status: 'online' })
    await vi.advanceTimersByTimeAsync(60_000)
    expect(monitor.scheduler.highQueue).toEqual(['192.168.250.12', '192.168.250.11'])
  })

  it('goes on with the inspections after a failed start, and shows its text', async () => {
    const monitor = useNetworkMonitor()
    host.startNetworkMonitor.mockRejectedValue('Ingen IP-adresser ble oppgitt.')
    await monitor.mount()
    expect(monitor.errorLine.value).toBe('Ingen IP-adresser ble oppgitt.')
    expect(monitor.running.value).toBe(false)
    expect(inspected()).toEqual(['192.168.250.250'])
    monitor.unmount()
  })

  it('stops after a failed subscription without starting anything', async () => {
    host.listenFails = true
    const monitor = useNetworkMonitor()
    await monitor.mount()
    expect(monitor.errorLine.value).toBe('Programmet svarer ikke.')
    expect(host.startNetworkMonitor).not.toHaveBeenCalled()
    expect(inspected()).toEqual([])
  })

  it('undoes a start that completes after the page closed', async () => {
    const monitor = useNetworkMonitor()
    let started!: (v: null) => void
    host.startNetworkMonitor.mockReturnValue(new Promise((resolve) => (started = resolve)))
    const mounting = monitor.mount()
    monitor.unmount()
    started(null)
    await mounting
    expect(host.stopNetworkMonitor).toHaveBeenCalledTimes(2)
    expect(inspected()).toEqual([])
    await vi.advanceTimersByTimeAsync(60_000)
    expect(inspected()).toEqual([])
  })

  it('counts hosts and offers the online ones to the tools panel in address order', async () => {
    const monitor = useNetworkMonitor()
    host.startNetworkMonitor.mockResolvedValue(null)
    await monitor.mount()
    host.handler!([
      reachable('192.168.251.1'),
      reachable('192.168.250.11'),
      { ...reachable('192.168.250.99'), reachable: false },
    ])
    expect(monitor.counts.value).toEqual({ online: 2, offline: 1, pending: 262 })
    const first = monitor.onlineIps.value
    expect(first).toEqual(['192.168.250.11', '192.168.251.1'])
    host.handler!([reachable('192.168.250.11')])
    expect(monitor.onlineIps.value).toBe(first)
    monitor.unmount()
  })
})
