import { describe, expect, it, vi } from 'vitest'
import type { PingResult } from '@/host/network'
import {
  ageText,
  applyPingBatch,
  compareIpv4Text,
  createHost,
  filterHosts,
  foundViaText,
  pingText,
  priorityIps,
  targetIps,
  type NetworkHost,
} from '@/features/network/hosts'

const IP = '192.168.250.10'
const T0 = 1_700_000_000_000
const ping = (reachable: boolean, checkedAtMs: number, ip = IP): PingResult => ({
  ip,
  reachable,
  responseMs: reachable ? 3 : null,
  checkedAtMs,
  error: reachable ? null : 'Tidsavbrudd',
})

/** Runs results through applyPingBatch one event each; returns the statuses after each and the requests. */
function run(start: NetworkHost, results: PingResult[]) {
  const hosts = new Map([[start.ip, start]])
  const request = vi.fn()
  const statuses = results.map((r) => {
    applyPingBatch(hosts, [r], request)
    return hosts.get(r.ip)!.status
  })
  return { host: hosts.get(start.ip)!, statuses, requests: request.mock.calls }
}

describe('targets and address order', () => {
  it('sorts by the four numbers, a missing part counting as 0', () => {
    expect(
      ['192.168.250.10', '192.168.251.1', '192.168.250.9', '192.168.250', '192.168.250.0'].sort(compareIpv4Text),
    ).toEqual(['192.168.250', '192.168.250.0', '192.168.250.9', '192.168.250.10', '192.168.251.1'])
    expect(compareIpv4Text('10.0.0.1', '10.0.0.1')).toBe(0)
  })

  it('pings 265 targets in address order and 113 priorities in table order', () => {
    expect(targetIps).toHaveLength(265)
    expect(targetIps[0]).toBe('192.168.250.0')
    expect(targetIps[255]).toBe('192.168.250.255')
    expect(targetIps.slice(256)).toEqual([1, 2, 5, 11, 12, 13, 14, 15, 16].map((n) => `192.168.251.${n}`))
    expect(priorityIps).toHaveLength(113)
    expect(priorityIps[0]).toBe('192.168.250.250')
  })
})

describe('applyPingBatch', () => {
  it.each([
    {
      name: 'a seen host reads Ustabil for misses 1 to 9 and Ingen svar from the 10th',
      start: createHost(IP),
      results: [ping(true, T0), ...Array.from({ length: 10 }, (_, i) => ping(false, T0 + (i + 1) * 1000))],
      statuses: ['online', ...Array(9).fill('warning'), 'offline'],
    },
    {
      name: 'a never-seen host goes straight to offline',
      start: createHost(IP),
      results: [ping(false, T0), ping(false, T0 + 500)],
      statuses: ['offline', 'offline'],
    },
    {
      name: 'one reachable result resets the count',
      start: createHost(IP),
      results: [ping(true, T0), ping(false, T0 + 1), ping(false, T0 + 2), ping(true, T0 + 3), ping(false, T0 + 4)],
      statuses: ['online', 'warning', 'warning', 'online', 'warning'],
    },
    {
      name: 'an open port keeps a never-pinging host online through the TCP grace, then it falls',
      start: { ...createHost(IP), lastTcpOnlineAtMs: T0, lastOnlineAtMs: T0, status: 'online' as const },
      results: [ping(false, T0 + 1000), ping(false, T0 + 359_999), ping(false, T0 + 360_000)],
      statuses: ['online', 'online', 'warning'],
    },
    {
      name: 'after the grace a host with 10 misses piled up falls straight to offline',
      start: {
        ...createHost(IP),
        lastTcpOnlineAtMs: T0,
        lastOnlineAtMs: T0,
        status: 'online' as const,
        consecutiveFailures: 9,
      },
      results: [ping(false, T0 + 360_000)],
      statuses: ['offline'],
    },
  ])('$name', ({ start, results, statuses }) => {
    expect(run(start, results).statuses).toEqual(statuses)
  })

  it('copies the result into a new record, keeping the old one unchanged', () => {
    const start = createHost(IP)
    const hosts = new Map([[IP, start]])
    applyPingBatch(hosts, [ping(true, T0)], () => {})
    applyPingBatch(hosts, [ping(false, T0 + 1000)], () => {})
    expect(start.status).toBe('pending')
    expect(hosts.get(IP)).toMatchObject({
      status: 'warning',
      pingReachable: false,
      responseMs: null,
      checkedAtMs: T0 + 1000,
      lastOnlineAtMs: T0,
      statusChangedAtMs: T0 + 1000,
      consecutiveFailures: 1,
      checkCount: 2,
      error: 'Tidsavbrudd',
    })
  })

  it('asks for a high inspection on every reachable result, forced only for a host that has just come back', () => {
    const { requests } = run(createHost(IP), [
      ping(true, T0),
      ping(true, T0 + 1000),
      ping(false, T0 + 2000),
      ping(true, T0 + 3000),
    ])
    expect(requests).toEqual([
      [IP, true, 'high'],
      [IP, false, 'high'],
      [IP, true, 'high'],
    ])
  })

  it('adds a host for an address it did not have', () => {
    const hosts = new Map<string, NetworkHost>()
    applyPingBatch(hosts, [ping(true, T0, '192.168.251.1')], () => {})
    expect(hosts.get('192.168.251.1')).toMatchObject({
      status: 'online',
      definitions: [{ system: 'DOLV', name: 'PLC Port 1' }],
    })
  })
})

describe('filters and search', () => {
  const port502 = {
    port: 502,
    service: 'Modbus TCP',
    category: 'industrial',
    latencyMs: 2,
    lastSeenAtMs: T0,
    missedScans: 0,
  }
  const hosts: NetworkHost[] = [
    { ...createHost('192.168.250.10'), status: 'online', openPorts: [port502] },
    { ...createHost('192.168.250.3'), status: 'offline' },
    { ...createHost('192.168.250.150'), status: 'warning' },
    { ...createHost('192.168.250.111'), status: 'offline', hostname: 'pump-502.local' },
    { ...createHost('192.168.250.50'), status: 'pending' },
    { ...createHost('192.168.250.21'), status: 'online' },
  ]
  const shown = (status: string, system: string, search: string) =>
    filterHosts(hosts, { status: status as 'all', system, search }).map((h) => h.ip.replace('192.168.250.', ''))

  it.each([
    ['online', 'all', '', ['10', '21', '150']],
    ['offline', 'all', '', ['3', '111']],
    ['defined', 'all', '', ['3', '10', '21']],
    ['services', 'all', '', ['10']],
    ['all', 'all', '', ['3', '10', '21', '50', '111', '150']],
    ['all', 'all', ' 502 ', ['10', '111']],
    ['all', 'all', 'MODBUS', ['10']],
    ['all', 'all', 'industrial', ['10']],
    ['all', 'all', '250.15', ['150']],
    ['all', 'FQ Gammel', '', ['10', '21']],
    ['all', 'NUV DNV', '', ['3']],
    ['online', 'FQ', '', ['21']],
    ['all', 'DOLV', 'babord', ['3']],
    ['all', 'all', 'finnes ikke', []],
  ])('status %s, system %s, search %j', (status, system, search, ips) => {
    expect(shown(status, system, search)).toEqual(ips)
  })
})

describe('cell texts', () => {
  it.each([
    [null, 'Aldri sett'],
    [0, 'Aldri sett'],
    [T0 - 9_999, 'Nå'],
    [T0 - 10_000, '10 sek siden'],
    [T0 - 59_999, '59 sek siden'],
    [T0 - 60_000, '1 min siden'],
    [T0 - 3_599_999, '59 min siden'],
  ])('age of %s', (ms, text) => {
    expect(ageText(ms, T0)).toBe(text)
  })

  it('shows an hour-old time as the clock time', () => {
    expect(ageText(T0 - 3_600_000, T0)).toMatch(/^\d\d:\d\d:\d\d$/)
  })

  it.each([
    [{ pingReachable: true, responseMs: 0 }, '< 1 ms', 'Ping'],
    [{ pingReachable: true, responseMs: 12 }, '12 ms', 'Ping'],
    [{ pingReachable: true, responseMs: null }, 'Svar', 'Ping'],
    [{ status: 'pending' }, 'Venter', 'Ingen'],
    [{ status: 'online', lastTcpOnlineAtMs: T0 - 359_999 }, 'Timeout', 'TCP'],
    [{ status: 'warning', lastTcpOnlineAtMs: T0 - 360_000 }, 'Timeout', 'Ingen'],
  ])('%j: ping %s, found via %s', (fields, pingCell, via) => {
    const host = { ...createHost(IP), ...fields } as NetworkHost
    expect(pingText(host)).toBe(pingCell)
    expect(foundViaText(host, T0)).toBe(via)
  })
})
