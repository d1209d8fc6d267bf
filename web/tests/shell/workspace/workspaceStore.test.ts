import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import { appRoutes } from '../appRoutes'
import { createWorkspaceStore, isTabRoute, type KeyValueStorage, type WorkspaceStore } from '@/shell/workspace/store'
import { workspaceStorageKey } from '@/shell/workspace/storageKey'
import { scaled } from '../../support/testTime'

const claims = vi.hoisted(() => ({ byToken: {} as Record<string, Record<string, unknown> | null> }))
vi.mock('@/shell/session/jwt', () => ({
  decodeJwtPayload: (token: string) => claims.byToken[token] ?? null,
  decodeJwtClaims: () => null,
}))

const KEY = 'zelmo:workspace:v1:ola'

class MemoryStorage implements KeyValueStorage {
  items = new Map<string, string>()
  getItem(key: string) {
    return this.items.get(key) ?? null
  }
  setItem(key: string, value: string) {
    this.items.set(key, value)
  }
}

interface Setup {
  router: Router
  store: WorkspaceStore
  storage: MemoryStorage
}

async function setup(options: { stored?: unknown; admin?: boolean; start?: string } = {}): Promise<Setup> {
  const router = createRouter({ history: createMemoryHistory(), routes: appRoutes })
  const storage = new MemoryStorage()
  if (options.stored !== undefined) {
    storage.setItem(KEY, typeof options.stored === 'string' ? options.stored : JSON.stringify(options.stored))
  }
  const store = createWorkspaceStore(router, storage, KEY, (route) => isTabRoute(route, () => !!options.admin))
  store.restore()
  router.afterEach((to) => void store.open(to))
  await router.push(options.start ?? '/')
  return { router, store, storage }
}

const ids = (store: WorkspaceStore) => store.tabs.map((tab) => tab.id)
const titles = (store: WorkspaceStore) => store.tabs.map((tab) => tab.title)
const stored = (s: MemoryStorage) => JSON.parse(s.getItem(KEY)!)

describe('tab identity and titles', () => {
  it.each([
    ['/', 'home', 'Hjem'],
    ['/hjem', 'home', 'Hjem'],
    ['/sok/?q=a', 'search:[]', 'Skipssøk'],
    ['/sok/skip/42', 'ship:[["shipid","42"]]', 'Fartøy 42'],
    ['/sok/skip/9/superredigering', 'ship-super-editor:[["shipId","9"]]', 'Rediger fartøy'],
    ['/support/77', 'ticket:77', 'T-77'],
    ['/dokumenter/hr', 'documents-hr:[]', 'HR'],
    ['/dokumenter/abc', 'document:[["id","abc"]]', 'Dokument'],
    ['/kart', 'map:[]', 'Kart'],
    ['/tools/vnc', 'vnc-viewer:[]', 'VNC Viewer'],
    ['/finnes/ikke', 'not-found:[["pathMatch",["finnes","ikke"]]]', 'Siden finnes ikke'],
  ])(
    '%s opens tab %s titled %s',
    async (path, id, title) => {
      const { store } = await setup({ start: path })
      expect(store.tabs).toHaveLength(1)
      expect(store.tabs[0]).toMatchObject({ id, title })
    },
    // The router fetches each route's page for real: a feature page's first import takes seconds on a busy machine.
    scaled(20_000),
  )

  it('one page with two queries is one tab that follows the latest path and keeps its title', async () => {
    const { router, store } = await setup({ start: '/sok/?q=a' })
    store.tabs[0]!.title = 'Mitt søk'
    await router.push('/sok/?q=b')
    expect(store.tabs).toHaveLength(1)
    expect(store.tabs[0]).toMatchObject({ path: '/sok/?q=b', title: 'Mitt søk' })
  })

  it('sign-in pages and admin pages for non-admins get no tab', async () => {
    const { router, store } = await setup({ start: '/kart' })
    await router.push('/login')
    await router.push('/admin/users')
    expect(ids(store)).toEqual(['map:[]'])
    expect(store.activeId.value).toBe('map:[]')
  })
})

describe('restore', () => {
  it.each([
    ['not JSON', '{oops', []],
    ['an array', '[]', []],
    ['no tab list', { active: 'home' }, []],
    [
      'entries of the wrong shape',
      { tabs: [{ path: '//x' }, { path: 'x' }, { path: 5 }, {}, null, { path: '/kart', title: 5 }] },
      [['map:[]', 'Kart']],
    ],
    [
      'duplicates (first wins), unknown paths and sign-in pages',
      {
        tabs: [{ path: '/sok', title: 'A' }, { path: '/SOK/?x=1', title: 'B' }, { path: '/nope' }, { path: '/login' }],
      },
      [['search:[]', 'A']],
    ],
    [
      'admin pages for a non-admin',
      {
        tabs: [
          { path: '/admin/users', title: 'U' },
          { path: '/admin', title: 'M' },
        ],
      },
      [['admin:[]', 'M']],
    ],
  ])('%s', async (_label, value, expected) => {
    const { store } = await setup({ stored: value, start: '/tools/' })
    const restored = store.tabs.filter((tab) => tab.id !== 'tools-menu:[]').map((tab) => [tab.id, tab.title])
    expect(restored).toEqual(expected)
  })

  it('keeps admin pages for an admin, the first 100 entries, titles cut to 160, and finds the active path', async () => {
    const tabs = Array.from({ length: 150 }, (_, i) => ({ path: `/dokumenter/d${i}`, title: `D${i}` }))
    tabs[0] = { path: '/admin/users', title: 'x'.repeat(300) }
    const { store } = await setup({ stored: { active: 'document:[["id","d5"]]', tabs }, admin: true, start: '/tools/' })
    expect(store.tabs).toHaveLength(101)
    expect(store.tabs[0]!.title).toHaveLength(160)
    expect(store.tabs[99]!.title).toBe('D99')
    expect(store.restoredPath()).toBe('/dokumenter/d5')
    expect(store.tabs[1]!.route).toBeNull()
  })
})

describe('close', () => {
  it('returns to the tab used before the closed one, not its neighbour', async () => {
    const { router, store } = await setup({ start: '/kart' })
    await router.push('/sok')
    await router.push('/dokumenter')
    expect(await store.activate('map:[]')).toBe(true)
    expect(await store.activate('documents:[]')).toBe(true)
    expect(await store.close('documents:[]', async () => true)).toBe(true)
    expect(store.activeId.value).toBe('map:[]')
    expect(ids(store)).toEqual(['map:[]', 'search:[]'])
  })

  it('closing the only tab opens home first; the lone home tab stays', async () => {
    const { router, store, storage } = await setup({ start: '/kart' })
    expect(await store.close('map:[]', async () => true)).toBe(true)
    expect(ids(store)).toEqual(['home'])
    expect(router.currentRoute.value.name).toBe('dashboard')
    expect(stored(storage)).toEqual({ active: 'home', tabs: [{ path: '/', title: 'Hjem' }] })
    expect(await store.close('home', async () => true)).toBe(false)
    expect(ids(store)).toEqual(['home'])
  })

  it.each([
    [true, false, ['home', 'map:[]'], 1],
    [true, true, ['home'], 1],
    [false, false, ['home'], 0],
  ])('dirty %s, answer %s: tabs %j, asked %i time(s)', async (dirty, answer, left, asked) => {
    const { router, store } = await setup({ start: '/' })
    await router.push('/kart')
    store.find('map:[]')!.dirty = dirty
    const ask = vi.fn(async () => answer)
    await store.close('map:[]', ask)
    expect(ids(store)).toEqual(left)
    expect(ask).toHaveBeenCalledTimes(asked)
    if (asked) expect(ask).toHaveBeenCalledWith('Kart')
  })

  it('a refused activation of the successor keeps the tab', async () => {
    const { router, store } = await setup({ start: '/sok' })
    await router.push('/kart')
    router.beforeEach((to) => to.name !== 'search')
    expect(await store.close('map:[]', async () => true)).toBe(false)
    expect(ids(store)).toEqual(['search:[]', 'map:[]'])
  })
})

describe('move and persistence', () => {
  beforeEach(() => {
    claims.byToken = {}
  })

  it.each([
    ['home', 'map:[]', ['search:[]', 'map:[]', 'home', 'documents:[]']],
    ['documents:[]', 'search:[]', ['home', 'documents:[]', 'search:[]', 'map:[]']],
    ['home', 'home', ['home', 'search:[]', 'map:[]', 'documents:[]']],
    ['home', 'gone', ['home', 'search:[]', 'map:[]', 'documents:[]']],
  ])('dragging %s onto %s', async (dragged, target, order) => {
    const { router, store, storage } = await setup({ start: '/' })
    for (const path of ['/sok', '/kart', '/dokumenter']) await router.push(path)
    store.move(dragged, target)
    expect(ids(store)).toEqual(order)
    expect(stored(storage).tabs.map((t: { title: string }) => t.title)).toEqual(titles(store))
  })

  it('stores path and title in bar order under the user key, and a new store restores them', async () => {
    const first = await setup({ start: '/kart' })
    await first.router.push('/sok/?q=x')
    first.store.tabs[0]!.title = 'Kart over Vestlandet'
    first.store.persist()
    expect(stored(first.storage)).toEqual({
      active: 'search:[]',
      tabs: [
        { path: '/kart', title: 'Kart over Vestlandet' },
        { path: '/sok/?q=x', title: 'Skipssøk' },
      ],
    })
    const again = await setup({ stored: first.storage.getItem(KEY)!, start: '/' })
    expect(titles(again.store)).toEqual(['Kart over Vestlandet', 'Skipssøk', 'Hjem'])
    expect(again.store.restoredPath()).toBe('/sok/?q=x')
  })

  it.each([
    [{ sub: 'ola' }, 'zelmo:workspace:v1:ola'],
    [{ sub: null, id: 0 }, 'zelmo:workspace:v1:0'],
    [{ user_id: 7, username: 'kari' }, 'zelmo:workspace:v1:7'],
    [{ username: '' }, 'zelmo:workspace:v1:'],
    [{ email: 'a@b.no' }, 'zelmo:workspace:v1:a@b.no'],
    [{ name: 'no user claim' }, null],
    [null, null],
  ])('token claims %j give the key %s', (payload, key) => {
    claims.byToken.t = payload
    expect(workspaceStorageKey('t')).toBe(key)
  })

  it('without a token there is no key', () => {
    expect(workspaceStorageKey(null)).toBeNull()
    expect(workspaceStorageKey('')).toBeNull()
  })

  it('a storage that refuses writes is ignored', async () => {
    const router = createRouter({ history: createMemoryHistory(), routes: appRoutes })
    const broken: KeyValueStorage = {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('full')
      },
    }
    const store = createWorkspaceStore(router, broken, KEY, () => true)
    store.restore()
    router.afterEach((to) => void store.open(to))
    await router.push('/kart')
    expect(ids(store)).toEqual(['map:[]'])
  })
})
