// The workspace's model: the list of tabs, the active tab, most-recently-used order, per-user persistence and
// the close rules. Created by the workspace component and alive as long as it is.
import { markRaw, ref, shallowReactive, type Ref } from 'vue'
import { isNavigationFailure, type RouteLocationNormalized, type Router } from 'vue-router'
import { cutTitle, defaultTabTitle, HOME_TAB_ID, workspaceTabId } from './tabRules'

export const RESTORE_LIMIT = 100

export interface WorkspaceTab {
  id: string
  path: string
  title: string
  dirty: boolean
  route: RouteLocationNormalized | null
}

export interface KeyValueStorage {
  getItem(key: string): string | null
  setItem(key: string, value: string): void
}

export type TabFilter = (route: RouteLocationNormalized) => boolean
export type DiscardQuestion = (title: string) => Promise<boolean>

export interface WorkspaceStore {
  tabs: WorkspaceTab[]
  activeId: Readonly<Ref<string>>
  open(location: RouteLocationNormalized): WorkspaceTab | undefined
  activate(id: string): Promise<boolean>
  close(id: string, ask: DiscardQuestion): Promise<boolean>
  move(draggedId: string, targetId: string): void
  restore(): void
  restoredPath(): string
  persist(): void
  find(id: string): WorkspaceTab | undefined
}

interface StoredWorkspace {
  active?: unknown
  tabs?: unknown
}

/** A route the workspace may hold as a tab: not on the sign-in layout, not the not-found page, admin pages only for administrators. */
export function isTabRoute(route: RouteLocationNormalized, isAdmin: () => boolean): boolean {
  if (route.meta.layout === 'auth' || route.name === 'not-found') return false
  return !route.meta.requiresAdmin || isAdmin()
}

function snapshot(location: RouteLocationNormalized): RouteLocationNormalized {
  return markRaw({ ...location })
}

export function createWorkspaceStore(
  router: Router,
  storage: KeyValueStorage | null,
  key: string,
  filter: TabFilter,
): WorkspaceStore {
  const tabs = shallowReactive<WorkspaceTab[]>([])
  const activeId = ref('')
  // Identities by last activation, the latest last. Memory only.
  const recent: string[] = []
  let restoredActivePath = ''

  const find = (id: string) => tabs.find((tab) => tab.id === id)

  function touch(id: string): void {
    const at = recent.indexOf(id)
    if (at >= 0) recent.splice(at, 1)
    recent.push(id)
  }

  function forget(id: string): void {
    const at = recent.indexOf(id)
    if (at >= 0) recent.splice(at, 1)
  }

  function persist(): void {
    if (!storage) return
    try {
      const stored = { active: activeId.value, tabs: tabs.map(({ path, title }) => ({ path, title })) }
      storage.setItem(key, JSON.stringify(stored))
    } catch {
      // Storage full or refused: the workspace goes on without persistence.
    }
  }

  function open(location: RouteLocationNormalized): WorkspaceTab | undefined {
    if (location.meta.layout === 'auth') return undefined
    if (location.name !== 'not-found' && !filter(location)) return undefined
    const id = workspaceTabId(location)
    let tab = find(id)
    if (!tab) {
      tab = shallowReactive<WorkspaceTab>({
        id,
        path: location.fullPath,
        title: defaultTabTitle(location),
        dirty: false,
        route: null,
      })
      tabs.push(tab)
    }
    tab.path = location.fullPath
    tab.route = snapshot(location)
    activeId.value = id
    touch(id)
    persist()
    return tab
  }

  async function navigate(path: string): Promise<boolean> {
    try {
      const failure = await router.push(path)
      return !isNavigationFailure(failure)
    } catch {
      return false
    }
  }

  async function activate(id: string): Promise<boolean> {
    const tab = find(id)
    if (!tab) return false
    const done = await navigate(tab.path)
    return done && workspaceTabId(router.currentRoute.value) === id
  }

  function successorOf(id: string): WorkspaceTab | undefined {
    for (let i = recent.length - 1; i >= 0; i--) {
      const candidate = recent[i]!
      if (candidate === id) continue
      const tab = find(candidate)
      if (tab) return tab
    }
    return tabs.find((tab) => tab.id !== id)
  }

  async function close(id: string, ask: DiscardQuestion): Promise<boolean> {
    const tab = find(id)
    if (!tab) return false
    if (tab.dirty && !(await ask(tab.title))) return false
    if (activeId.value === id) {
      const successor = successorOf(id)
      if (successor) {
        if (!(await activate(successor.id))) return false
      } else {
        if (id === HOME_TAB_ID) return false
        const done = await navigate('/')
        if (!done && workspaceTabId(router.currentRoute.value) !== HOME_TAB_ID) return false
      }
    }
    const at = tabs.indexOf(tab)
    if (at >= 0) tabs.splice(at, 1)
    forget(id)
    persist()
    return true
  }

  function move(draggedId: string, targetId: string): void {
    if (draggedId === targetId) return
    const from = tabs.findIndex((tab) => tab.id === draggedId)
    const to = tabs.findIndex((tab) => tab.id === targetId)
    if (from < 0 || to < 0) return
    const [dragged] = tabs.splice(from, 1)
    tabs.splice(to, 0, dragged!)
    persist()
  }

  function restore(): void {
    if (!storage) return
    try {
      const text = storage.getItem(key)
      if (text === null) return
      const stored = JSON.parse(text) as StoredWorkspace | null
      if (!stored || typeof stored !== 'object' || !Array.isArray(stored.tabs)) return
      for (const entry of stored.tabs.slice(0, RESTORE_LIMIT) as unknown[]) {
        const { path, title } = (entry ?? {}) as { path?: unknown; title?: unknown }
        if (typeof path !== 'string' || !path.startsWith('/') || path.startsWith('//')) continue
        const resolved = router.resolve(path) as unknown as RouteLocationNormalized
        if (resolved.matched.length === 0 || !filter(resolved)) continue
        const id = workspaceTabId(resolved)
        if (find(id)) continue
        tabs.push(
          shallowReactive<WorkspaceTab>({
            id,
            path: resolved.fullPath,
            title: typeof title === 'string' ? cutTitle(title) : defaultTabTitle(resolved),
            dirty: false,
            route: null,
          }),
        )
      }
      if (typeof stored.active === 'string') restoredActivePath = find(stored.active)?.path ?? ''
    } catch {
      // An unreadable stored list is dropped as far as it goes.
    }
  }

  return {
    tabs,
    activeId,
    open,
    activate,
    close,
    move,
    restore,
    restoredPath: () => restoredActivePath,
    persist,
    find,
  }
}
