import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { NetworkAdapterInfo } from '@/host/network'
import {
  FAVORITES_KEY,
  formFor,
  linkStatusText,
  portResultText,
  prefixRows,
  readFavorites,
  visibleAdapters,
} from '@/features/network/adapters'

const host = vi.hoisted(() => ({
  listNetworkAdapters: vi.fn(),
  setNetworkAdapterEnabled: vi.fn(),
  setNetworkAdapterIpv4: vi.fn(),
  checkNetworkPort: vi.fn(),
}))
vi.mock('@/host/network', () => host)

const { useNetworkTools } = await import('@/features/network/useNetworkTools')

let nextIndex = 1
function adapter(name: string, fields: Partial<NetworkAdapterInfo> = {}): NetworkAdapterInfo {
  const index = fields.index ?? nextIndex++
  return {
    index,
    id: `id-${name}-${index}`,
    name,
    description: 'veth',
    hidden: false,
    status: 'Up',
    enabled: true,
    mac: '02:00:00:00:00:01',
    addresses: [],
    dhcp: false,
    gateway: '',
    ...fields,
  }
}

describe('favourites in storage', () => {
  it.each([
    [null, []],
    ['not json', []],
    ['{"a":1}', []],
    ['"eth0"', []],
    ['["a", 1, null, "b", {"c":1}, "a"]', ['a', 'b', 'a']],
  ])('%j reads as %j', (stored, ids) => {
    const storage = { getItem: (key: string) => (key === FAVORITES_KEY ? stored : null) }
    expect(readFavorites(storage)).toEqual(ids)
  })

  it('starts empty when storage cannot be read', () => {
    expect(
      readFavorites({
        getItem: () => {
          throw new Error('SecurityError')
        },
      }),
    ).toEqual([])
  })
})

describe('visibleAdapters', () => {
  const eth10 = adapter('eth10', { index: 3 })
  const eth2 = adapter('eth2', { index: 9 })
  const aeh = adapter('Æ-kort', { index: 1 })
  const zed = adapter('zed', { index: 2 })
  const twinA = adapter('twin', { index: 7 })
  const twinB = adapter('twin', { index: 5 })
  const lo = adapter('lo', { index: 4, hidden: true })
  const all = [eth10, lo, aeh, twinA, zed, eth2, twinB]
  const names = (list: NetworkAdapterInfo[]) => list.map((a) => `${a.name}#${a.index}`)

  it.each([
    {
      why: 'hidden left out; digit runs as numbers, nb letters after z, equal names by index',
      showHidden: false,
      favorites: [],
      order: ['eth2#9', 'eth10#3', 'twin#5', 'twin#7', 'zed#2', 'Æ-kort#1'],
    },
    {
      why: 'hidden shown on request',
      showHidden: true,
      favorites: [],
      order: ['eth2#9', 'eth10#3', 'lo#4', 'twin#5', 'twin#7', 'zed#2', 'Æ-kort#1'],
    },
    {
      why: 'favourites first, in name order among themselves whatever order they were marked in',
      showHidden: false,
      favorites: [aeh.id, eth10.id, eth2.id],
      order: ['eth2#9', 'eth10#3', 'Æ-kort#1', 'twin#5', 'twin#7', 'zed#2'],
    },
  ])('$why', ({ showHidden, favorites, order }) => {
    expect(names(visibleAdapters(all, showHidden, favorites))).toEqual(order)
  })

  it('leaves out an adapter whose hidden flag is not exactly false', () => {
    const odd = { ...adapter('odd'), hidden: undefined } as unknown as NetworkAdapterInfo
    expect(visibleAdapters([odd], false, [])).toEqual([])
  })
})

describe('small texts', () => {
  it.each([
    [[], false, { dhcp: false, ip: '', prefix: 24 }],
    [['10.0.0.5/16', '10.0.1.5/24'], true, { dhcp: true, ip: '10.0.0.5', prefix: 16 }],
    [['192.168.250.20'], false, { dhcp: false, ip: '192.168.250.20', prefix: 24 }],
  ])('the form for %j', (addresses, dhcp, form) => {
    expect(formFor(adapter('eth0', { addresses, dhcp, gateway: '10.0.0.1' }))).toEqual({ ...form, gateway: '10.0.0.1' })
  })

  it.each([
    ['Up', 'Tilkoblet'],
    ['Disconnected', 'Frakoblet'],
    ['Dormant', 'Dormant'],
  ])('link %s reads %s', (status, text) => {
    expect(linkStatusText(adapter('eth0', { status }))).toBe(text)
  })

  it.each([
    ['open', 'Åpen · enheten svarer (4 ms).'],
    ['closed', 'Lukket · forbindelsen ble avvist.'],
    ['timeout', 'Ingen svar innen 3 sekunder. Porten kan være filtrert, eller enheten kan være utilgjengelig.'],
  ])('port %s reads %s', (status, text) => {
    expect(portResultText({ status, durationMs: 4 })).toBe(text)
  })

  it('lists the prefix lengths with masks and host counts', () => {
    expect(prefixRows[0]).toEqual({ prefix: '/8', mask: '255.0.0.0', hosts: '16 777 214' })
    expect(prefixRows.find((r) => r.prefix === '/23')).toEqual({ prefix: '/23', mask: '255.255.254.0', hosts: '510' })
    expect(prefixRows.find((r) => r.prefix === '/20')).toEqual({ prefix: '/20', mask: '255.255.240.0', hosts: '4 094' })
    expect(prefixRows.at(-1)).toEqual({ prefix: '/30', mask: '255.255.255.252', hosts: '2' })
    expect(prefixRows).toHaveLength(11)
  })
})

describe('the panel operations', () => {
  beforeEach(() => {
    vi.resetAllMocks()
    localStorage.clear()
  })

  it.each([
    {
      why: 'a failed change, then the reload fails too',
      change: () => Promise.reject('Endringen ble avbrutt. Godkjenn Linux-forespørselen for å endre nettverkskortet.'),
      reload: () => Promise.reject('ip: kunne ikke lese'),
      listError:
        'Endringen ble avbrutt. Godkjenn Linux-forespørselen for å endre nettverkskortet. · ip: kunne ikke lese',
      success: '',
    },
    {
      why: 'a failed change, the reload works',
      change: () => Promise.reject('Ugyldig nettverkskort.'),
      reload: () => Promise.resolve([adapter('eth0')]),
      listError: 'Ugyldig nettverkskort.',
      success: '',
    },
    {
      why: 'a change failing with an empty text still shows that it failed',
      change: () => Promise.reject(''),
      reload: () => Promise.resolve([adapter('eth0')]),
      listError: 'Endringen av nettverkskortet feilet.',
      success: '',
    },
    {
      why: 'a change that worked, then a reload from a host too old for the page',
      change: () => Promise.resolve(null),
      reload: () => Promise.resolve([{ ...adapter('eth0'), hidden: undefined }]),
      listError:
        'Error: Nettverksfunksjonen må oppdateres. Start appens utviklingskjøring på nytt, eller installer den nybygde versjonen.',
      success: 'done',
    },
  ])('runAdapterChange: $why', async ({ change, reload, listError, success }) => {
    const tools = useNetworkTools()
    host.listNetworkAdapters.mockImplementation(reload)
    await tools.runAdapterChange(change, 'done')
    expect(host.listNetworkAdapters).toHaveBeenCalledTimes(1)
    expect(tools.listError.value).toBe(listError)
    expect(tools.successMessage.value).toBe(success)
    expect(tools.saving.value).toBe(false)
  })

  it('keeps the previous cards when a listing fails', async () => {
    const tools = useNetworkTools()
    host.listNetworkAdapters.mockResolvedValueOnce([adapter('eth0')]).mockRejectedValueOnce(new TypeError('borte'))
    await tools.loadAdapters()
    await tools.loadAdapters()
    expect(tools.adapters.value.map((a) => a.name)).toEqual(['eth0'])
    expect(tools.listError.value).toBe('TypeError: borte')
  })

  it('saves the IPv4 form with trimmed fields, closes it on success, keeps it open on failure', async () => {
    const tools = useNetworkTools()
    const eth = adapter('eth0', { index: 4, addresses: ['10.0.0.5/16'], dhcp: true, gateway: '' })
    host.listNetworkAdapters.mockResolvedValue([eth])
    tools.startEdit(eth)
    tools.editDhcp.value = false
    tools.editIp.value = ' 192.168.250.20 '
    tools.editGateway.value = ' 192.168.250.1 '
    host.setNetworkAdapterIpv4.mockRejectedValueOnce('Ugyldig IPv4-adresse.')
    await tools.saveEdit()
    expect(tools.editing.value).toBe(eth)
    expect(tools.listError.value).toBe('Ugyldig IPv4-adresse.')
    host.setNetworkAdapterIpv4.mockResolvedValueOnce(null)
    await tools.saveEdit()
    expect(host.setNetworkAdapterIpv4).toHaveBeenLastCalledWith({
      index: 4,
      dhcp: false,
      ip: '192.168.250.20',
      prefix: 16,
      gateway: '192.168.250.1',
    })
    expect(tools.editing.value).toBeNull()
    expect(tools.successMessage.value).toBe('IP-innstillingene for eth0 er oppdatert.')
  })

  it('enables and disables with the texts of the new state', async () => {
    const tools = useNetworkTools()
    host.listNetworkAdapters.mockResolvedValue([])
    host.setNetworkAdapterEnabled.mockResolvedValue(null)
    await tools.toggleEnabled(adapter('eth0', { index: 2, enabled: true }))
    expect(host.setNetworkAdapterEnabled).toHaveBeenLastCalledWith(2, false)
    expect(tools.successMessage.value).toBe('eth0 er deaktivert.')
    await tools.toggleEnabled(adapter('eth1', { index: 3, enabled: false }))
    expect(host.setNetworkAdapterEnabled).toHaveBeenLastCalledWith(3, true)
    expect(tools.successMessage.value).toBe('eth1 er aktivert.')
  })

  it('stores favourites, and keeps the order on screen when storage refuses', () => {
    const tools = useNetworkTools()
    const a = adapter('a')
    const b = adapter('b')
    tools.toggleFavorite(b)
    tools.toggleFavorite(a)
    expect(JSON.parse(localStorage.getItem(FAVORITES_KEY)!)).toEqual([b.id, a.id])
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    tools.toggleFavorite(b)
    setItem.mockRestore()
    expect(tools.favoriteIds.value).toEqual([a.id])
    expect(tools.favoriteError.value).toBe('Favorittene vises først nå, men kunne ikke lagres til neste gang.')
    expect(useNetworkTools().favoriteIds.value).toEqual([b.id, a.id])
  })

  it('tests a port once at a time and shows the host refusal', async () => {
    const tools = useNetworkTools()
    tools.portIp.value = ' 8.8.8.8 '
    let refuse!: (text: string) => void
    host.checkNetworkPort.mockReturnValue(new Promise((_, reject) => (refuse = reject)))
    const first = tools.testPort()
    void tools.testPort()
    expect(host.checkNetworkPort).toHaveBeenCalledTimes(1)
    expect(host.checkNetworkPort).toHaveBeenCalledWith('8.8.8.8', 502)
    refuse('Bruk en privat IPv4-adresse og en port fra 1 til 65535.')
    await first
    expect(tools.portError.value).toBe('Bruk en privat IPv4-adresse og en port fra 1 til 65535.')
    expect(tools.portTesting.value).toBe(false)
  })

  it.each([[70000], [0], [-1], [502.5], ['']])(
    'answers the port %j itself, in the check’s words, and asks the program nothing',
    async (port) => {
      const tools = useNetworkTools()
      tools.portIp.value = '192.168.250.10'
      tools.portNumber.value = port as number
      await tools.testPort()
      expect(host.checkNetworkPort).not.toHaveBeenCalled()
      expect(tools.portError.value).toBe('Bruk en privat IPv4-adresse og en port fra 1 til 65535.')
      expect(tools.portTesting.value).toBe(false)
    },
  )
})
