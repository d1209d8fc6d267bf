import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ShipDatabase, enqueueDbWrite, openDatabase } from '@/features/ships/shipDatabase'
import { createShipSync, progressPercent, type ShipSyncServices, type SyncProgress } from '@/features/ships/shipSync'
import { createSyncBlock } from '@/features/ships/syncBlock'
import { FakeSql } from './fakeSql'
import { cutOff } from '../support/fakeService'

const ships = (ids: number[]) => ids.map((ship_id, i) => ({ ship_id, name: `Skip ${ship_id}`, order: i }))
const range = (n: number, from = 1) => Array.from({ length: n }, (_, i) => from + i)

interface Setup {
  sql: FakeSql
  services: ShipSyncServices
  replies: Record<string, unknown>
}

function setup(general: unknown, positions: unknown): Setup {
  const sql = new FakeSql()
  const database = new ShipDatabase(sql)
  const replies: Record<string, unknown> = { '/sync/general': general, '/sync/positions': positions }
  let clock = 1_700_000_000_000
  const services: ShipSyncServices = {
    get: async (path) => new Response(JSON.stringify(replies[path])),
    database: async () => database,
    enqueue: enqueueDbWrite,
    now: () => clock++,
  }
  return { sql, services, replies }
}

const short = (p: SyncProgress) => `${p.stage} ${p.message} ${p.current}/${p.total}`

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined)
})
afterEach(() => {
  vi.restoreAllMocks()
})

describe('syncShipData', () => {
  it('reports the records in order, with row progress at every 100th row and the last', async () => {
    const { services } = setup(
      { success: true, data: ships(range(250)), count: 260 },
      { success: true, data: ships([1, 2, 3]) },
    )
    const progress: SyncProgress[] = []
    const result = await createShipSync(services)((p) => progress.push(p))
    expect(progress.map(short)).toEqual([
      'general-download Henter skipsinformasjon fra serveren 0/0',
      'general-download Skipsinformasjon hentet fra serveren 260/260',
      'positions-download Henter skipsposisjoner fra serveren 0/0',
      'positions-download Skipsposisjoner hentet fra serveren 3/3',
      'general-save Klargjør lagring av skipsinformasjon 0/250',
      'positions-save Klargjør lagring av skipsposisjoner 0/3',
      'general-save Lagrer skipsinformasjon lokalt 0/250',
      'general-save Lagrer skipsinformasjon lokalt 100/250',
      'general-save Lagrer skipsinformasjon lokalt 200/250',
      'general-save Lagrer skipsinformasjon lokalt 250/250',
      'general-save Skipsinformasjon lagret 250/250',
      'positions-save Lagrer skipsposisjoner lokalt 0/3',
      'positions-save Lagrer skipsposisjoner lokalt 3/3',
      'positions-save Skipsposisjoner lagret 3/3',
      'complete Synkronisering fullført 1/1',
    ])
    expect(progress.map((p) => p.percent)).toEqual([0, 100, 0, 100, 0, 0, 0, 40, 80, 100, 100, 0, 100, 100, 100])
    expect([result.ships.length, result.positions.length]).toEqual([250, 3])
  })

  it('writes everything in one transaction: delete, 100-row upserts with bound values, metadata, commit', async () => {
    const { sql, services } = setup({ success: true, data: ships(range(150)) }, { success: true, data: [] })
    await createShipSync(services)()
    const queries = sql.queries().map((q) => q.replace(/^(INSERT INTO ship_\w+_cache .*VALUES )\(.*\)( ON)/, '$1…$2'))
    expect(queries).toEqual([
      'BEGIN IMMEDIATE',
      'DELETE FROM ship_general_cache',
      'INSERT INTO ship_general_cache (ship_id, data, synced_at) VALUES … ON CONFLICT(ship_id) DO UPDATE SET data = excluded.data, synced_at = excluded.synced_at',
      'INSERT INTO ship_general_cache (ship_id, data, synced_at) VALUES … ON CONFLICT(ship_id) DO UPDATE SET data = excluded.data, synced_at = excluded.synced_at',
      "INSERT INTO sync_metadata (sync_key, synced_at) VALUES ('ship_general', $1) ON CONFLICT(sync_key) DO UPDATE SET synced_at = excluded.synced_at",
      'DELETE FROM ship_position_cache',
      "INSERT INTO sync_metadata (sync_key, synced_at) VALUES ('ship_positions', $1) ON CONFLICT(sync_key) DO UPDATE SET synced_at = excluded.synced_at",
      'COMMIT',
    ])
    const [first, second] = sql.log.filter(([q]) => q.startsWith('INSERT INTO ship_general_cache'))
    expect(first[1]).toHaveLength(300)
    expect(first[0]).toContain('($298, $299, $300) ON CONFLICT')
    expect(second[1]).toHaveLength(150)
    // Values are bound, never spliced into the text; one save time for every row of the table and its metadata.
    expect(first[1].slice(0, 3)).toEqual([1, JSON.stringify(ships([1])[0]), first[1][2]])
    expect(first[0]).not.toContain('Skip 1')
    const savedAt = first[1][2]
    expect(new Set([...first[1], ...second[1]].filter((_, i) => i % 3 === 2))).toEqual(new Set([savedAt]))
    expect(sql.log.find(([q]) => q.includes("'ship_general'"))![1]).toEqual([savedAt])
  })

  it('stores one row per ship_id, the later row in the first place, while the counts outside the save stay 10', async () => {
    const rows = ships([1, 2, 3, 4, 5, 6, 7, 8, 9]).concat([{ ship_id: 4, name: 'Nytt navn', order: 9 }])
    const { sql, services } = setup({ success: true, data: rows }, { success: true, data: [] })
    const progress: SyncProgress[] = []
    const block = createSyncBlock(createShipSync(services), () => undefined)
    const sync = createShipSync(services)
    const result = await sync((p) => progress.push(p))
    const saving = progress
      .filter((p) => p.message === 'Lagrer skipsinformasjon lokalt')
      .map((p) => [p.current, p.total])
    expect(saving).toEqual([
      [0, 10],
      [9, 9],
    ])
    expect(progress.find((p) => p.message === 'Skipsinformasjon lagret')).toMatchObject({ current: 10, total: 10 })
    expect(result.ships).toHaveLength(10)
    const values = sql.log.find(([q]) => q.startsWith('INSERT INTO ship_general_cache'))![1]
    expect(values.filter((_, i) => i % 3 === 0)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9])
    expect(JSON.parse(values[3 * 3 + 1] as string)).toMatchObject({ ship_id: 4, name: 'Nytt navn' })

    await block.start()
    expect(block.state.successText).toBe('10 skip og 0 posisjoner oppdatert.')
  })

  it.each([
    [
      'ship reply without success',
      { success: false, data: [] },
      { success: true, data: [] },
      'Backend returnerte ugyldig skipsinformasjon.',
    ],
    [
      'ship reply with data not a list',
      { success: true, data: { ships: [] } },
      { success: true, data: [] },
      'Backend returnerte ugyldig skipsinformasjon.',
    ],
    [
      'position reply without success',
      { success: true, data: ships([1]) },
      { success: false },
      'Backend returnerte ugyldige skipsposisjoner.',
    ],
  ])('%s fails and writes nothing at all', async (_name, general, positions, text) => {
    const { sql, services } = setup(general, positions)
    await expect(createShipSync(services)()).rejects.toThrow(text)
    expect(sql.log).toEqual([])
  })

  it.each([
    ['a ship row', (q: string) => q.startsWith('INSERT INTO ship_general_cache'), 'datatype mismatch'],
    ['a position row', (q: string) => q.startsWith('INSERT INTO ship_position_cache'), 'datatype mismatch'],
    ['the commit', (q: string) => q === 'COMMIT', 'database is locked'],
  ])(
    'a failure at %s rolls back, sends nothing more, and fails with the service text as it came',
    async (_name, fails, text) => {
      const { sql, services } = setup(
        { success: true, data: ships(range(120)) },
        { success: true, data: ships([1, 2]) },
      )
      sql.failWhen = (query) => (fails(query) ? text : undefined)
      const sync = createShipSync(services)
      const outcome = await sync().then(
        () => 'ok',
        (e: unknown) => e,
      )
      expect(outcome).toBe(text)
      expect(sql.queries().at(-1)).toBe('ROLLBACK')
      expect(sql.queries().filter((q) => q === 'COMMIT').length).toBe(text === 'database is locked' ? 1 : 0)

      // The queue and the single-flight slot move on: the next run writes again and commits.
      sql.failWhen = () => undefined
      sql.log.length = 0
      await sync()
      expect(sql.queries()[0]).toBe('BEGIN IMMEDIATE')
      expect(sql.queries().at(-1)).toBe('COMMIT')
    },
  )

  it('sends up to 8 statements ahead, all marked as inside the transaction, and a failure among them still rolls back', async () => {
    const { sql, services } = setup({ success: true, data: ships(range(2000)) }, { success: true, data: ships([1]) })
    const progress: string[] = []
    await createShipSync(services)((p) => p.stage === 'general-save' && progress.push(`${p.current}`))
    expect(sql.mostInFlight).toBe(8)
    const queries = sql.queries()
    expect(queries.map((q, i) => sql.marked[i] === !['BEGIN IMMEDIATE', 'COMMIT'].includes(q))).not.toContain(false)
    // Progress still follows each upsert's reply, in order.
    expect(progress).toEqual(['0', '0', ...range(20).map((n) => String(n * 100)), '2000'])

    // The 3rd upsert fails: the save stops sending, the ones sent run inside the transaction, the rollback comes last.
    sql.log.length = 0
    sql.marked.length = 0
    let upserts = 0
    sql.failWhen = (query) =>
      query.startsWith('INSERT INTO ship_general_cache') && ++upserts === 3 ? 'datatype mismatch' : undefined
    await expect(createShipSync(services)()).rejects.toBe('datatype mismatch')
    const sent = sql.queries()
    expect(sent.at(-1)).toBe('ROLLBACK')
    expect(sent.filter((q) => q.startsWith('INSERT INTO ship_general_cache')).length).toBeLessThanOrEqual(3 + 8)
    expect(sent.some((q) => q.startsWith('INSERT INTO sync_metadata') || q === 'COMMIT')).toBe(false)
  })

  it.each([
    ['a page that is not JSON', () => new Response('<html><body>502 Bad Gateway</body></html>')],
    ['a body cut off while it is read', () => cutOff('{"success":true,"data":[')],
  ])("fails with its own text, never the browser's, on %s", async (_name, reply) => {
    const { services } = setup(null, { success: true, data: [] })
    services.get = async (path) => (path === '/sync/general' ? reply() : new Response('{}'))
    await expect(createShipSync(services)()).rejects.toThrow(/^Backend returnerte ugyldig skipsinformasjon\.$/)
  })

  it('runs one sync at a time: a second call shares the run and gets no progress; after it settles a new one starts', async () => {
    const { sql, services } = setup({ success: true, data: ships([1]) }, { success: true, data: [] })
    const sync = createShipSync(services)
    const second: SyncProgress[] = []
    const a = sync(() => undefined)
    const b = sync((p) => second.push(p))
    expect(b).toBe(a)
    await a
    expect(second).toEqual([])
    expect(sql.queries().filter((q) => q === 'BEGIN IMMEDIATE')).toHaveLength(1)
    await sync()
    expect(sql.queries().filter((q) => q === 'BEGIN IMMEDIATE')).toHaveLength(2)
  })
})

describe('the database gate', () => {
  it('holds other statements until the transaction has ended, so none joins it', async () => {
    const sql = new FakeSql()
    const database = new ShipDatabase(sql)
    let midway!: () => void
    const reached = new Promise<void>((resolve) => (midway = resolve))
    const transaction = database.transaction(async (inside) => {
      await inside.execute('DELETE FROM ship_general_cache')
      midway()
      await inside.execute('INSERT 1')
      await inside.execute('INSERT 2')
    })
    await reached
    const read = database.select('SELECT data FROM ship_list_cache')
    await Promise.all([transaction, read])
    expect(sql.queries()).toEqual([
      'BEGIN IMMEDIATE',
      'DELETE FROM ship_general_cache',
      'INSERT 1',
      'INSERT 2',
      'COMMIT',
      'SELECT data FROM ship_list_cache',
    ])
  })

  it('opens with a rollback of a transaction left open, then the journal mode and the lock wait', async () => {
    const cases: [string | undefined, string[] | string][] = [
      [
        'cannot rollback - no transaction is active',
        ['ROLLBACK', 'PRAGMA journal_mode = WAL', 'PRAGMA busy_timeout = 15000'],
      ],
      [undefined, ['ROLLBACK', 'PRAGMA journal_mode = WAL', 'PRAGMA busy_timeout = 15000']],
      ['disk I/O error', 'disk I/O error'],
    ]
    for (const [rollbackFailure, expected] of cases) {
      const sql = new FakeSql()
      sql.failWhen = (query) => (query === 'ROLLBACK' ? rollbackFailure : undefined)
      const load = vi.fn(async () => sql)
      const outcome = await openDatabase(load).then(
        () => sql.queries(),
        (e: unknown) => e,
      )
      expect(outcome).toEqual(expected)
      expect(load).toHaveBeenCalledWith('sqlite:zelmo-intern.db')
    }
  })
})

describe('enqueueDbWrite', () => {
  it('runs jobs one after another; a failure reaches only its caller', async () => {
    const order: string[] = []
    const job =
      (name: string, fail = false) =>
      async () => {
        order.push(`${name} start`)
        await new Promise((resolve) => setTimeout(resolve, 5))
        order.push(`${name} end`)
        if (fail) throw new Error(name)
        return name
      }
    const results = await Promise.allSettled([enqueueDbWrite(job('a', true)), enqueueDbWrite(job('b'))])
    expect(order).toEqual(['a start', 'a end', 'b start', 'b end'])
    expect(results.map((r) => (r.status === 'fulfilled' ? r.value : (r.reason as Error).message))).toEqual(['a', 'b'])
  })
})

describe('the sync block', () => {
  it.each([
    [
      'an error with a message',
      new Error('Innloggingen er utløpt. Logg inn på nytt.'),
      'Innloggingen er utløpt. Logg inn på nytt.',
    ],
    ['a bare text from the SQL service', 'NOT NULL constraint failed', 'Kunne ikke synkronisere data.'],
  ])('shows %s and sends no event', async (_name, failure, text) => {
    const announce = vi.fn()
    const block = createSyncBlock(() => Promise.reject(failure), announce)
    await block.start()
    expect([block.state.errorText, block.state.successText, block.state.syncing]).toEqual([text, '', false])
    expect(announce).not.toHaveBeenCalled()
  })

  it('ignores a press while running, groups the counts and announces once', async () => {
    const announce = vi.fn()
    let finish!: () => void
    const sync = vi.fn(
      (onProgress?: (p: SyncProgress) => void) =>
        new Promise<{ ships: unknown[]; positions: unknown[]; syncedAt: number }>((resolve) => {
          onProgress?.({
            stage: 'positions-save',
            message: 'Lagrer skipsposisjoner lokalt',
            current: 100,
            total: 5678,
            percent: 2,
          })
          finish = () => resolve({ ships: new Array(1234).fill({}), positions: new Array(5678).fill({}), syncedAt: 42 })
        }),
    )
    const block = createSyncBlock(sync, announce)
    const first = block.start()
    void block.start()
    expect(block.state).toMatchObject({
      syncing: true,
      positionsDone: 100,
      positionsTotal: 5678,
      stageText: 'Lagrer skipsposisjoner lokalt',
    })
    finish()
    await first
    expect(sync).toHaveBeenCalledTimes(1)
    expect(block.state.successText).toBe('1\u00a0234 skip og 5\u00a0678 posisjoner oppdatert.')
    expect(announce).toHaveBeenCalledExactlyOnceWith({ ships: 1234, positions: 5678, syncedAt: 42 })
  })
})

describe('progressPercent', () => {
  it.each([
    [0, 0, 0],
    [5, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [7, 5, 100],
    [-1, 5, 0],
  ])('%i of %i is %i %%', (current, total, percent) => {
    expect(progressPercent(current, total)).toBe(percent)
  })
})
