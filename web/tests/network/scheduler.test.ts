import { describe, expect, it } from 'vitest'
import type { HostInspection, OpenPort } from '@/host/network'
import { applyPingBatch, createHost, type NetworkHost } from '@/features/network/hosts'
import { createInspectionScheduler, inspectionPorts, mergeOpenPorts, type SeenPort } from '@/features/network/scheduler'

const T0 = 1_700_000_000_000
const ip = (n: number) => `192.168.250.${n}`
const open = (port: number, service = `tjeneste ${port}`): OpenPort => ({
  port,
  service,
  category: 'industrial',
  latencyMs: 1,
})

interface Call {
  ip: string
  ports: number[]
  timeoutMs: number
  resolve: (r: Partial<HostInspection>) => Promise<void>
  reject: (e: unknown) => Promise<void>
}

/** A scheduler over a host map, whose inspections wait until the test settles them. */
function fixture(addresses: number[]) {
  const hosts = new Map<string, NetworkHost>(addresses.map((n) => [ip(n), createHost(ip(n))]))
  const calls: Call[] = []
  let now = T0
  const settle = async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve()
  }
  const scheduler = createInspectionScheduler({
    getHost: (a) => hosts.get(a),
    setHost: (h) => hosts.set(h.ip, h),
    now: () => now,
    inspect: (a, ports, timeoutMs) =>
      new Promise<HostInspection>((res, rej) => {
        calls.push({
          ip: a,
          ports,
          timeoutMs,
          resolve: async (r) => {
            res({ ip: a, hostname: null, openPorts: [], scannedAtMs: now, scanDurationMs: 40, ...r })
            await settle()
          },
          reject: async (e) => {
            rej(e)
            await settle()
          },
        })
      }),
  })
  return {
    hosts,
    calls,
    scheduler,
    started: () => calls.map((c) => c.ip.replace('192.168.250.', '')),
    setNow: (ms: number) => (now = ms),
    host: (n: number) => hosts.get(ip(n))!,
    call: (n: number) => calls.find((c) => c.ip === ip(n))!,
  }
}

describe('the inspection queues', () => {
  it('puts a high request for a waiting background host ahead of three waiting high hosts', async () => {
    const f = fixture([1, 2, 3, 4, 5, 6, 7])
    f.scheduler.requestInspection(ip(1), false, 'high')
    f.scheduler.requestInspection(ip(2), false, 'high')
    for (const n of [3, 4, 5]) f.scheduler.requestInspection(ip(n), false, 'high')
    f.scheduler.requestInspection(ip(6), false, 'background')
    expect(f.scheduler.highQueue).toEqual([ip(3), ip(4), ip(5)])
    expect(f.scheduler.backgroundQueue).toEqual([ip(6)])
    f.scheduler.requestInspection(ip(6), false, 'high')
    f.scheduler.requestInspection(ip(4), true, 'high') // already waiting high: keeps its place
    expect(f.scheduler.highQueue).toEqual([ip(6), ip(3), ip(4), ip(5)])
    expect(f.scheduler.backgroundQueue).toEqual([])
    await f.call(1).resolve({})
    expect(f.started()).toEqual(['1', '2', '6'])
  })

  it('runs two at once, at most one from the background, and keeps a slot for a high host', async () => {
    const f = fixture([1, 2, 3, 4, 5])
    for (const n of [1, 2, 3]) f.scheduler.requestInspection(ip(n), false, 'background')
    expect(f.started()).toEqual(['1'])
    expect([f.scheduler.runningCount, f.scheduler.runningBackgroundCount]).toEqual([1, 1])
    expect(f.host(2).inspectionStatus).toBe('queued')
    f.scheduler.requestInspection(ip(4), false, 'high')
    expect(f.started()).toEqual(['1', '4'])
    f.scheduler.requestInspection(ip(5), false, 'high')
    await f.call(1).resolve({})
    // The freed slot goes to the waiting high host, not to the background.
    expect(f.started()).toEqual(['1', '4', '5'])
    await f.call(4).resolve({})
    expect(f.started()).toEqual(['1', '4', '5', '2'])
    expect([f.scheduler.runningCount, f.scheduler.runningBackgroundCount]).toEqual([2, 1])
    await f.call(5).resolve({})
    expect(f.started()).toHaveLength(4)
  })

  it('sends the 27 inspection ports and a 1200 ms timeout', () => {
    const f = fixture([1])
    f.scheduler.requestInspection(ip(1), false, 'high')
    expect(f.calls[0]).toMatchObject({ ip: ip(1), ports: [...inspectionPorts], timeoutMs: 1200 })
    expect(inspectionPorts).toHaveLength(27)
    expect(f.host(1).inspectionStatus).toBe('scanning')
  })

  it('ignores a request for a host that is scanning or unknown', () => {
    const f = fixture([1])
    f.scheduler.requestInspection(ip(1), true, 'high')
    f.scheduler.requestInspection(ip(1), true, 'high')
    f.scheduler.requestInspection(ip(200), true, 'high')
    expect(f.started()).toEqual(['1'])
    expect(f.scheduler.queuedSet.size).toBe(0)
  })

  it('re-inspects on a ping only when 300 s old, or at once when the previous ping failed', async () => {
    const f = fixture([1])
    const request = f.scheduler.requestInspection
    const pingAt = (reachable: boolean, ms: number) => {
      f.setNow(ms)
      applyPingBatch(f.hosts, [{ ip: ip(1), reachable, responseMs: 1, checkedAtMs: ms, error: null }], request)
    }
    pingAt(true, T0)
    await f.calls[0]!.resolve({ scannedAtMs: T0 })
    pingAt(true, T0 + 10_000)
    expect(f.calls).toHaveLength(1)
    pingAt(true, T0 + 299_999)
    expect(f.calls).toHaveLength(1)
    pingAt(true, T0 + 300_000)
    expect(f.calls).toHaveLength(2)
    await f.calls[1]!.resolve({ scannedAtMs: T0 + 300_000 })
    pingAt(false, T0 + 301_000)
    pingAt(true, T0 + 302_000)
    expect(f.calls).toHaveLength(3)
  })
})

describe('inspection results', () => {
  it('folds a result into the current record: ports, name, TCP evidence, and never lowers a status', async () => {
    const f = fixture([1, 2])
    f.scheduler.requestInspection(ip(1), false, 'high')
    f.scheduler.requestInspection(ip(2), false, 'high')
    // A ping applied during the scan is kept.
    f.hosts.set(ip(1), { ...f.host(1), status: 'offline', checkCount: 7 })
    f.hosts.set(ip(2), { ...f.host(2), status: 'online', checkCount: 3 })
    await f.call(1).resolve({ hostname: 'plc-1.local', openPorts: [open(502)], scannedAtMs: T0 + 5 })
    await f.call(2).resolve({ openPorts: [], scannedAtMs: T0 + 6 })
    expect(f.host(1)).toMatchObject({
      status: 'online',
      statusChangedAtMs: T0 + 5,
      checkCount: 7,
      hostname: 'plc-1.local',
      lastTcpOnlineAtMs: T0 + 5,
      lastOnlineAtMs: T0 + 5,
      inspectionStatus: 'complete',
      inspectedAtMs: T0 + 5,
      scanDurationMs: 40,
      openPorts: [{ port: 502, lastSeenAtMs: T0 + 5, missedScans: 0 }],
    })
    expect(f.host(2)).toMatchObject({
      status: 'online',
      checkCount: 3,
      lastTcpOnlineAtMs: null,
      inspectionStatus: 'complete',
    })
  })

  it('leaves an offline host offline when nothing is found', async () => {
    const f = fixture([1])
    f.hosts.set(ip(1), { ...f.host(1), status: 'offline' })
    f.scheduler.requestInspection(ip(1), false, 'background')
    await f.call(1).resolve({ openPorts: [] })
    expect(f.host(1).status).toBe('offline')
  })

  it('keeps ports and hostname after an error, frees the slot, and queues the host again on the next request', async () => {
    const f = fixture([1, 2, 3])
    f.scheduler.requestInspection(ip(1), false, 'high')
    await f.call(1).resolve({ hostname: 'plc-1.local', openPorts: [open(502)], scannedAtMs: T0 })
    f.setNow(T0 + 300_000)
    f.scheduler.requestInspection(ip(1), false, 'high')
    f.scheduler.requestInspection(ip(2), false, 'high')
    f.scheduler.requestInspection(ip(3), false, 'high')
    await f.calls[1]!.reject('Kun private IPv4-adresser kan skannes.')
    expect(f.host(1)).toMatchObject({
      inspectionStatus: 'error',
      inspectionError: 'Kun private IPv4-adresser kan skannes.',
      hostname: 'plc-1.local',
      inspectedAtMs: T0,
      openPorts: [{ port: 502 }],
    })
    expect(f.started()).toEqual(['1', '1', '2', '3'])
    await f.call(2).reject(new Error('nettverket forsvant'))
    expect(f.host(2).inspectionError).toBe('nettverket forsvant')
    f.scheduler.requestInspection(ip(2), false, 'background')
    expect(f.started()).toEqual(['1', '1', '2', '3', '2'])
    expect(f.host(2)).toMatchObject({ inspectionStatus: 'scanning', inspectionError: null })
  })
})

describe('mergeOpenPorts', () => {
  it('keeps a missed port for two inspections, drops it on the third, and resets it when found again', () => {
    let ports: SeenPort[] = mergeOpenPorts([], [open(502), open(80)], T0)
    const history: string[] = []
    const scan = (found: OpenPort[], at: number) => {
      ports = mergeOpenPorts(ports, found, at)
      history.push(ports.map((p) => `${p.port}:${p.missedScans}@${p.lastSeenAtMs - T0}`).join(' '))
    }
    scan([open(80)], T0 + 1)
    scan([open(80)], T0 + 2)
    scan([open(80), open(22)], T0 + 3)
    scan([open(502)], T0 + 4)
    scan([open(80)], T0 + 5)
    expect(history).toEqual([
      '80:0@1 502:1@0',
      '80:0@2 502:2@0',
      '22:0@3 80:0@3',
      '22:1@3 80:1@3 502:0@4',
      '22:2@3 80:0@5 502:1@4',
    ])
  })

  it('counts a missing miss count as 0', () => {
    const old = { ...open(80), lastSeenAtMs: T0 } as SeenPort
    delete (old as Partial<SeenPort>).missedScans
    expect(mergeOpenPorts([old], [], T0 + 1)).toEqual([{ ...old, missedScans: 1 }])
  })
})
