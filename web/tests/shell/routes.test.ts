import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia } from 'pinia'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import { appRoutes } from './appRoutes'
import { installAuthGuards } from '@/shell/guards'

// The session is someone else's; the guards only need its four members.
const session = vi.hoisted(() => ({ signedIn: false, admin: false, initialized: false, initializeCalls: 0 }))
vi.mock('@/shell/session/authStore', () => ({
  useAuthStore: () => ({
    get initialized() {
      return session.initialized
    },
    get isAuthenticated() {
      return session.signedIn
    },
    async initialize() {
      session.initializeCalls++
      session.initialized = true
    },
  }),
  isAdminSession: () => session.admin,
}))

function makeRouter(): Router {
  return createRouter({ history: createMemoryHistory(), routes: appRoutes })
}

describe('route matching', () => {
  const router = makeRouter()
  it.each([
    ['/sok', 'search'],
    ['/SOK/', 'search'],
    ['/Sok', 'search'],
    ['/tools', 'tools-menu'],
    ['/tools/', 'tools-menu'],
    ['/service/leksikon/', 'service-leksikon'],
    ['/hjem', 'dashboard-h'],
    ['/', 'dashboard'],
    ['/dokumenter/linker', 'documents-links'],
    ['/dokumenter/abc', 'document'],
    ['/dokumenter/zelmo-produkter/thruster/elektro', 'zelmo-products-thruster-elektro'],
    ['/dokumenter/zelmo-produkter/winch/hl60-ventilblokk', 'zelmo-products-winch-hl60-ventilblokk'],
    // The product menu's "Capstan" card has no page.
    ['/dokumenter/zelmo-produkter/capstan', 'not-found'],
    ['/support/ticket', 'ticket'],
    ['/support/new', 'support-ticket-create'],
    ['/support/new/42', 'support-ticket-create'],
    ['/support/123', 'support-ticket'],
    ['/sok/skip/7', 'ship'],
    ['/sok/skip/7/superredigering', 'ship-super-editor'],
    ['/zelmo-ai', 'zelmo-ai'],
    ['/admin', 'admin'],
    ['/registrer', 'register'],
    ['/sok/navneendringer', 'not-found'],
    ['/service/nettverkswitch/', 'not-found'],
    ['/a/b/c', 'not-found'],
  ])('%s is %s', (path, name) => {
    expect(router.resolve(path).name).toBe(name)
  })

  it('has 49 uniquely named records and one alias', () => {
    const names = appRoutes.map((r) => r.name)
    expect(names).toHaveLength(49)
    expect(new Set(names).size).toBe(49)
    expect(appRoutes.filter((r) => r.alias).map((r) => r.alias)).toEqual(['/zelmo-ai'])
  })

  it.each([
    ['/support/new', null],
    ['/support/new/', null],
    ['/support/new/42', 42],
  ])('the ticket form at %s receives shipId %s', (path, shipId) => {
    const route = router.resolve(path)
    const props = route.matched[0]!.props.default as (r: typeof route) => unknown
    expect(props(route)).toEqual({ shipId })
  })
})

describe('navigation guards', () => {
  beforeEach(() => {
    Object.assign(session, { signedIn: false, admin: false, initialized: false, initializeCalls: 0 })
    document.title = ''
  })

  async function land(path: string): Promise<Router> {
    const router = makeRouter()
    installAuthGuards(router, createPinia())
    await router.push(path)
    return router
  }

  it.each([
    // [signed in, admin, start path, where it ends, its redirect parameter, document title]
    [false, false, '/admin/users', '/login', '/admin/users', 'Logg inn – ZELMO Intern'],
    [false, false, '/sok/skip/7?tab=kart#x', '/login', '/sok/skip/7?tab=kart#x', 'Logg inn – ZELMO Intern'],
    [false, false, '/finnes/ikke', '/login', '/finnes/ikke', 'Logg inn – ZELMO Intern'],
    [false, false, '/registrer', '/registrer', undefined, 'Registrer bruker – ZELMO Intern'],
    [true, false, '/login', '/', undefined, 'Dashboard – ZELMO Intern'],
    [true, false, '/registrer', '/', undefined, 'Dashboard – ZELMO Intern'],
    [true, false, '/admin/users', '/', undefined, 'Dashboard – ZELMO Intern'],
    [true, false, '/admin', '/admin', undefined, 'Administrasjon – ZELMO Intern'],
    [true, true, '/admin/users', '/admin/users', undefined, 'ZELMO Intern'],
    [true, false, '/tools/', '/tools/', undefined, 'ZELMO Intern'],
    [true, false, '/finnes/ikke', '/finnes/ikke', undefined, 'Siden finnes ikke – ZELMO Intern'],
    [true, false, '/zelmo-ai', '/zelmo-ai', undefined, 'ZELMO AI – ZELMO Intern'],
  ])('signed in %s, admin %s: %s ends on %s', async (signedIn, admin, path, end, redirect, title) => {
    Object.assign(session, { signedIn, admin })
    const router = await land(path)
    expect(router.currentRoute.value.path).toBe(end)
    expect(router.currentRoute.value.query.redirect).toBe(redirect)
    expect(document.title).toBe(title)
  })

  it('initialises the session once, before the first decision', async () => {
    const router = await land('/kart')
    await router.push('/sok')
    expect(session.initializeCalls).toBe(1)
  })

  it('reports a failing navigation and stays where it was', async () => {
    session.signedIn = true
    const router = await land('/kart')
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    router.beforeEach((to) => {
      if (to.name === 'search') throw new Error('guard broke')
    })
    await router.push('/sok').catch(() => undefined)
    expect(router.currentRoute.value.name).toBe('map')
    expect(log).toHaveBeenCalledWith('[Router] Navigasjonsfeil:', expect.any(Error))
  })
})
