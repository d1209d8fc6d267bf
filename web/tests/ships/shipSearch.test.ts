import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import {
  countWord,
  filterGroups,
  filterShips,
  PAGE_SIZE,
  shouldShowMore,
  yardLine,
  type ShipListItem,
} from '@/features/ships/shipList'
import {
  createShipListCache,
  createShipListLoader,
  type CachedShipList,
  type ShipListFilter,
} from '@/features/ships/shipListLoader'
import { FakeSql } from './fakeSql'
import { waitFor } from '../support/testTime'

const FLEET: ShipListItem[] = [
  {
    ship_id: 3,
    name: 'Østbris',
    yard: 'Ørnes Båtbyggeri',
    build_number: '12',
    ship_owner: 'Havbruk Øst AS',
    mmsi: 257000003,
  },
  {
    ship_id: 11,
    name: 'Storm Oest',
    yard: 'Nordverft',
    ship_owner: 'Kystlinjen AS',
    mmsi: '257000011',
    call_sign: 'LM1234',
  },
  {
    ship_id: 7,
    name: 'Bodo',
    yard: 'Kystverft Sæbø',
    ship_owner: 'Fjordcat Rederi',
    prev_names: [{ name: 'Alfa Vind' }],
  },
  {
    ship_id: 5,
    name: 'Alfa',
    build_number: '120',
    yard: 'Fjordverftet Ålvik',
    yard_2: 'Fjordverftet Ålvik',
    imo: 9123456,
  },
  { ship_id: 9, name: 'Vær.øy', yard: 'Nordverft', ship_owner: 'Kystlinjen AS' },
  { ship_id: 2, name: 'Alfa 12', ship_owner: '  ', call_sign: 'LK(2)' },
  { ship_id: 4, name: 'Aalesund', yard: 'aa verft', ship_owner: 'Ærøy Fisk' },
]
const ids = (ships: ShipListItem[]) => ships.map((s) => s.ship_id)

describe('the ship filter', () => {
  it.each([
    ['', [11, 9, 7, 5, 4, 3, 2]],
    ['   ', [11, 9, 7, 5, 4, 3, 2]],
    // ø matches o, ø and oe; oe matches oe and øe but not a lone ø.
    ['øst', [11, 3]],
    ['ost', [11, 3]],
    ['oe', [11]],
    ['ØST', [11, 3]],
    // å matches a, å and aa; æ also a plain a or e.
    ['ålesund', [4]],
    ['ærø', [4]],
    ['kystværft', [7]],
    ['hævbruk', [3]],
    // A dot only matches a dot; brackets and parentheses stay literal.
    ['r.ø', [9]],
    ['lk(2)', [2]],
    ['[2]', []],
    // Both tokens must match, in one field or in different ones (name "Alfa", build number "120").
    ['alfa 12', [5, 2]],
    ['alfa vind', [7]],
    // MMSI stored as a number and as text; IMO as a number; call sign.
    ['257000003', [3]],
    ['257000011', [11]],
    ['9123456', [5]],
    ['lm12', [11]],
  ])('%j finds %j', (text, expected) => {
    expect(ids(filterShips(FLEET, text))).toEqual(expected)
  })

  it('keeps the list order for equal ids', () => {
    const twins = [
      { ship_id: 1, name: 'a' },
      { ship_id: 1, name: 'b' },
      { ship_id: 2, name: 'c' },
    ]
    expect(filterShips(twins, '').map((s) => s.name)).toEqual(['c', 'a', 'b'])
  })
})

describe('the yard and owner groups', () => {
  it('counts both yard fields (one yard twice counts 2), ties ordered by Norwegian collation, blank names skipped', () => {
    expect(filterGroups(FLEET, 'verft', '')).toEqual([
      { name: 'Fjordverftet Ålvik', count: 2 },
      { name: 'Nordverft', count: 2 },
      // Norwegian collation: "aa" sorts as "å", after "ø".
      { name: 'Kystverft Sæbø', count: 1 },
      { name: 'Ørnes Båtbyggeri', count: 1 },
      { name: 'aa verft', count: 1 },
    ])
    expect(filterGroups(FLEET, 'rederi', '')).toEqual([
      { name: 'Kystlinjen AS', count: 2 },
      { name: 'Fjordcat Rederi', count: 1 },
      { name: 'Havbruk Øst AS', count: 1 },
      { name: 'Ærøy Fisk', count: 1 },
    ])
  })

  it.each([
    ['verft', 'ørnes', ['Ørnes Båtbyggeri']],
    ['verft', 'alvik fjord', ['Fjordverftet Ålvik']],
    ['rederi', 'øst', ['Havbruk Øst AS']],
    ['rederi', 'as', ['Kystlinjen AS', 'Havbruk Øst AS']],
  ] as const)('%s filtered by %j', (kind, text, names) => {
    expect(filterGroups(FLEET, kind, text).map((e) => e.name)).toEqual(names)
  })
})

describe('card texts and paging', () => {
  it.each([
    [' Nordverft ', ' 12 ', 'Nordverft · Byggenr. 12'],
    ['Nordverft', null, 'Nordverft'],
    ['', '12', 'Byggenr. 12'],
    [null, 7, 'Byggenr. 7'],
    ['  ', '  ', null],
  ])('yard %j and number %j: %j', (yard, number, line) => {
    expect(yardLine(yard, number)).toBe(line)
  })

  it.each([
    ['skip', 1, 'skip'],
    ['verft', 2, 'verft'],
    ['rederi', 1, 'rederi'],
    ['rederi', 0, 'rederier'],
    ['rederi', 3, 'rederier'],
  ] as const)('%s %i: %s', (tab, count, word) => {
    expect(countWord(tab, count)).toBe(word)
  })

  it('shows 200, 400, then 450 of 450 matches as the list is scrolled near its end', () => {
    let pages = 1
    const scrolls: number[] = []
    const nearEnd = { scrollHeight: 10_000, scrollTop: 9_000, clientHeight: 600 }
    for (let i = 0; i < 4; i++) {
      if (shouldShowMore(nearEnd, false, pages * PAGE_SIZE, 450)) pages++
      scrolls.push(Math.min(pages * PAGE_SIZE, 450))
    }
    expect(scrolls).toEqual([400, 450, 450, 450])
    // Farther than 500 px from the end, or while loading, nothing more is shown.
    expect(shouldShowMore({ scrollHeight: 10_000, scrollTop: 8_899, clientHeight: 600 }, false, 200, 450)).toBe(false)
    expect(shouldShowMore({ scrollHeight: 10_000, scrollTop: 8_900, clientHeight: 600 }, false, 200, 450)).toBe(true)
    expect(shouldShowMore(nearEnd, true, 200, 450)).toBe(false)
  })
})

describe('loadShipList', () => {
  const zelmo: ShipListItem[] = [{ ship_id: 1, name: 'Cache' }]
  const fresh: ShipListItem[] = [{ ship_id: 2, name: 'Server' }]
  const NOW = 1_800_000_000_000

  function loader(cached: CachedShipList | null, fetchList: (filter: ShipListFilter) => Promise<ShipListItem[]>) {
    const writes: [ShipListFilter, ShipListItem[]][] = []
    const services = {
      cache: {
        read: vi.fn(async () => cached),
        write: vi.fn(async (filter: ShipListFilter, list: ShipListItem[]) => void writes.push([filter, list])),
      },
      fetchList: vi.fn(fetchList),
      now: () => NOW,
    }
    const showAll = ref(false)
    return { ...createShipListLoader(services, showAll), services, writes, showAll }
  }

  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  })
  afterEach(() => vi.restoreAllMocks())

  it.each([
    ['a list stored 59 s ago is shown and not refreshed', 59_000, false, 'Cache', 0],
    ['a list stored 60 s ago is shown, then refreshed', 60_000, false, 'Server', 1],
    ['a forced load refreshes a fresh list', 1_000, true, 'Server', 1],
  ])('%s', async (_name, age, force, shown, fetches) => {
    const l = loader({ list: zelmo, storedAt: NOW - age }, async () => fresh)
    await l.loadShipList(force)
    expect(l.state.ships[0].name).toBe(shown)
    expect(l.services.fetchList).toHaveBeenCalledTimes(fetches)
    expect(l.writes).toEqual(fetches ? [['zelmo', fresh]] : [])
    expect(l.state.loading).toBe(false)
  })

  it.each([
    ['with a cached list the failure is not shown', { list: zelmo, storedAt: 0 }, 'Cache', ''],
    ['without a cache the failure text shows', null, undefined, 'Tjenesten er nede.'],
  ])('service down: %s', async (_name, cached, shown, error) => {
    const l = loader(cached, () => Promise.reject(new Error('Tjenesten er nede.')))
    await l.loadShipList()
    expect(l.state.ships[0]?.name).toBe(shown)
    expect([l.state.error, l.state.loading]).toEqual([error, false])
  })

  it('shows only the newest of two overlapping loads, and only it ends the loading', async () => {
    let finishSlow!: () => void
    const l = loader(null, (filter) =>
      filter === 'zelmo'
        ? new Promise((resolve) => (finishSlow = () => resolve([{ ship_id: 1, name: 'Treg zelmo' }])))
        : Promise.resolve([{ ship_id: 2, name: 'Alle' }]),
    )
    const slow = l.loadShipList()
    await waitFor(() => expect(finishSlow).toBeTypeOf('function'))
    l.showAll.value = true
    let fastDone = false
    const fast = l.loadShipList(true).then(() => (fastDone = true))
    await waitFor(() => expect(fastDone).toBe(true))
    expect(l.state.ships[0].name).toBe('Alle')
    finishSlow()
    await Promise.all([slow, fast])
    expect(l.state.ships[0].name).toBe('Alle')
    expect(l.writes.map(([filter]) => filter)).toEqual(['all'])

    // The other way round: while the newer load still runs, the older one's end keeps the loading flag.
    let finishNewer!: () => void
    l.services.fetchList.mockImplementation(
      (filter) =>
        new Promise((resolve) =>
          filter === 'all' ? (finishNewer = () => resolve(fresh)) : resolve([{ ship_id: 9, name: 'Gammel' }]),
        ),
    )
    l.showAll.value = false
    const older = l.loadShipList(true)
    l.showAll.value = true
    const newer = l.loadShipList(true)
    await older
    expect(l.state.loading).toBe(true)
    expect(l.state.ships[0].name).toBe('Alle')
    finishNewer()
    await newer
    expect([l.state.loading, l.state.ships[0].name]).toEqual([false, 'Server'])
  })
})

describe('the ship list cache', () => {
  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  })
  afterEach(() => vi.restoreAllMocks())

  it.each([
    ['a stored list', [{ data: '[{"ship_id":1}]', updated_at: '1700' }], { list: [{ ship_id: 1 }], storedAt: 1700 }],
    ['no row', [], null],
    ['data that does not parse', [{ data: '[{', updated_at: 1 }], null],
    ['data that is not a list', [{ data: '{"ships":[]}', updated_at: 1 }], null],
  ])('reads %s', async (_name, rows, expected) => {
    const sql = new FakeSql()
    sql.rows = rows
    const cache = createShipListCache(async () => sql)
    expect(await cache.read('zelmo')).toEqual(expected)
    expect(sql.log[1]).toEqual(['SELECT data, updated_at FROM ship_list_cache WHERE filter = $1 LIMIT 1', ['zelmo']])
  })

  it('makes the table once, tries again after a failed attempt, and never fails the page', async () => {
    const sql = new FakeSql()
    let createFails = true
    sql.failWhen = (query) => (query.startsWith('CREATE') && createFails ? 'database is locked' : undefined)
    const cache = createShipListCache(
      async () => sql,
      () => 42,
    )
    expect(await cache.read('all')).toBeNull()
    await cache.write('all', [])
    createFails = false
    await cache.write('all', [{ ship_id: 1 }])
    await cache.read('all')
    const creates = sql.queries().filter((q) => q.startsWith('CREATE TABLE IF NOT EXISTS ship_list_cache'))
    expect(creates).toHaveLength(3)
    expect(sql.log.find(([q]) => q.startsWith('INSERT INTO ship_list_cache'))![1]).toEqual([
      'all',
      '[{"ship_id":1}]',
      42,
    ])
    expect(console.warn).toHaveBeenCalledWith('Kunne ikke lese skipslisten fra SQLite:', 'database is locked')
  })

  it('does not store a list too large for one call to the program', async () => {
    const sql = new FakeSql()
    const cache = createShipListCache(async () => sql)
    const big = Array.from({ length: 9_000 }, (_, i) => ({
      ship_id: i,
      name: `Skip ${i}`,
      yard: 'Ørnes Båtbyggeri'.repeat(20),
    }))
    await cache.write('all', big)
    expect(sql.queries().some((q) => q.startsWith('INSERT'))).toBe(false)
    expect(console.warn).toHaveBeenCalledWith('Kunne ikke lagre skipslisten i SQLite:', expect.any(Error))
  })
})
