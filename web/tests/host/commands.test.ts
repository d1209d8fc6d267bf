import { beforeEach, describe, expect, it, vi } from 'vitest'

vi.mock('@/host/seam', () => ({ invoke: vi.fn(), listen: vi.fn() }))

import { invoke } from '@/host/seam'
import {
  checkNetworkPort,
  inspectNetworkHost,
  listNetworkAdapters,
  setNetworkAdapterEnabled,
  setNetworkAdapterIpv4,
  startNetworkMonitor,
  stopNetworkMonitor,
} from '@/host/network'
import { readOmronVariables } from '@/host/plc'
import { closeVncBridge, openVncBridge } from '@/host/vnc'
import { forgetLoginCredentials, loadLoginCredentials, saveLoginCredentials } from '@/host/credentials'
import { Database } from '@/host/sql'

const invokeMock = vi.mocked(invoke)

describe('host command wrappers', () => {
  beforeEach(() => {
    invokeMock.mockReset()
    invokeMock.mockResolvedValue(null)
  })

  it.each([
    ['list_network_adapters', () => listNetworkAdapters(), undefined],
    [
      'set_network_adapter_ipv4',
      () => setNetworkAdapterIpv4({ index: 7, dhcp: false, ip: '10.0.0.2', prefix: 24, gateway: '' }),
      { index: 7, dhcp: false, ip: '10.0.0.2', prefix: 24, gateway: '' },
    ],
    ['set_network_adapter_enabled', () => setNetworkAdapterEnabled(7, true), { index: 7, enabled: true }],
    ['check_network_port', () => checkNetworkPort('10.0.0.1', 502), { ip: '10.0.0.1', port: 502 }],
    [
      'inspect_network_host',
      () => inspectNetworkHost('10.0.0.1', [22, 80], 1200),
      { ip: '10.0.0.1', ports: [22, 80], timeoutMs: 1200 },
    ],
    [
      'start_network_monitor',
      () =>
        startNetworkMonitor({
          targetIps: ['192.168.250.1'],
          priorityIps: [],
          timeoutMs: 500,
          onlineIntervalMs: 1000,
          offlineIntervalMs: 5000,
        }),
      {
        targetIps: ['192.168.250.1'],
        priorityIps: [],
        timeoutMs: 500,
        onlineIntervalMs: 1000,
        offlineIntervalMs: 5000,
      },
    ],
    ['stop_network_monitor', () => stopNetworkMonitor(), undefined],
    ['read_omron_variables', () => readOmronVariables('10.0.0.1', ['A']), { ip: '10.0.0.1', names: ['A'] }],
    [
      'read_omron_variables',
      () => readOmronVariables('10.0.0.1', ['A'], 5000),
      { ip: '10.0.0.1', names: ['A'], timeoutMs: 5000 },
    ],
    ['open_vnc_bridge', () => openVncBridge('10.0.0.9', 5900), { ip: '10.0.0.9', port: 5900 }],
    ['close_vnc_bridge', () => closeVncBridge('abc'), { id: 'abc' }],
    ['load_login_credentials', () => loadLoginCredentials(), undefined],
    [
      'save_login_credentials',
      () => saveLoginCredentials({ email: 'a@b.no', password: 'pw', remember: true } as never),
      { credentials: { email: 'a@b.no', password: 'pw' } },
    ],
    ['forget_login_credentials', () => forgetLoginCredentials(), undefined],
  ])('%s sends its name and camelCase arguments', async (name, call, args) => {
    await call()
    expect(invokeMock).toHaveBeenCalledTimes(1)
    expect(invokeMock.mock.calls[0]).toEqual(args === undefined ? [name] : [name, args])
  })

  it('passes the host result through and rejects with its error text', async () => {
    invokeMock.mockResolvedValueOnce({ ip: '10.0.0.1', port: 502, status: 'open', durationMs: 3 })
    await expect(checkNetworkPort('10.0.0.1', 502)).resolves.toEqual({
      ip: '10.0.0.1',
      port: 502,
      status: 'open',
      durationMs: 3,
    })
    invokeMock.mockRejectedValueOnce('Kunne ikke hente lagret innlogging.')
    await expect(loadLoginCredentials()).rejects.toBe('Kunne ikke hente lagret innlogging.')
  })
})

describe('SQL database client', () => {
  beforeEach(() => invokeMock.mockReset())

  it('loads once and sends the loaded identifier with every statement', async () => {
    invokeMock.mockResolvedValueOnce('sqlite:zelmo-intern.db')
    const db = await Database.load('sqlite:zelmo-intern.db')
    expect(invokeMock).toHaveBeenLastCalledWith('plugin:sql|load', { db: 'sqlite:zelmo-intern.db' })

    invokeMock.mockResolvedValueOnce({ rowsAffected: 1, lastInsertId: 42 })
    await expect(db.execute('INSERT INTO t (a) VALUES ($1)', [42])).resolves.toEqual({
      rowsAffected: 1,
      lastInsertId: 42,
    })
    expect(invokeMock).toHaveBeenLastCalledWith('plugin:sql|execute', {
      db: 'sqlite:zelmo-intern.db',
      query: 'INSERT INTO t (a) VALUES ($1)',
      values: [42],
    })

    invokeMock.mockResolvedValueOnce([{ data: '[]', updated_at: 5 }])
    const rows = await db.select<{ data: string; updated_at: number }>('SELECT data, updated_at FROM t')
    expect(rows[0].updated_at).toBe(5)
    expect(invokeMock).toHaveBeenLastCalledWith('plugin:sql|select', {
      db: 'sqlite:zelmo-intern.db',
      query: 'SELECT data, updated_at FROM t',
      values: [],
    })

    invokeMock.mockResolvedValueOnce(true)
    await db.close()
    expect(invokeMock).toHaveBeenLastCalledWith('plugin:sql|close', { db: 'sqlite:zelmo-intern.db' })
  })

  it('a failed load rejects with the service text', async () => {
    invokeMock.mockRejectedValueOnce('migration 1 was previously applied but has been modified')
    await expect(Database.load('sqlite:zelmo-intern.db')).rejects.toBe(
      'migration 1 was previously applied but has been modified',
    )
  })
})
