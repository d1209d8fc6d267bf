// The route table. The shell owns the sign-in and registration pages, the profile, the two menu pages and the
// not-found page; every feature registers its own pages in features/<area>/routes.ts, and main.ts joins those lists
// to the shell's here. A record's meta carries what the frame shows of the page: the document title, the tab title,
// its card on a menu page and its sidebar link. The sign-in page comes with the application itself: it is the first
// screen of every signed-out start, which then waits for no second fetch.
import type { RouteRecordRaw } from 'vue-router'
import type { MenuPreset } from './menus/menuCards'
import LoginView from './session/LoginView.vue'

/** A menu page's card for the route: on which menu, in which place, with which text and colour. */
export interface MenuPlacement {
  menu: 'tools' | 'admin'
  order: number
  title: string
  description: string
  preset: MenuPreset
}

/** The route's link in the sidebar, in `order` among the others. */
export interface SidebarPlacement {
  label: string
  order: number
  /** Where the link leads; absent: the route's own path. */
  to?: string
  /** Highlighted while the current path is the link's or begins with this prefix; absent: the router's own rule. */
  prefix?: string
  /** Shown to administrators only. */
  admin?: boolean
  /** Carries the count of tickets with unread changes. */
  tickets?: boolean
}

declare module 'vue-router' {
  interface RouteMeta {
    requiresAuth?: boolean
    requiresAdmin?: boolean
    layout?: 'auth'
    title?: string
    /** The workspace tab's title; a function builds it from the route's parameters. Absent: the title. */
    tabTitle?: string | ((param: (name: string) => string) => string)
    menu?: MenuPlacement
    sidebar?: SidebarPlacement
    pageType?: string
    resourceParam?: string
    skipTracking?: boolean
  }
}

/** The meta of every page that needs a signed-in session. */
export const signedIn = { requiresAuth: true } as const

export const shellRoutes: RouteRecordRaw[] = [
  {
    path: '/profil',
    name: 'profile',
    component: () => import('./session/ProfileView.vue'),
    meta: { ...signedIn, title: 'Min profil', skipTracking: true, sidebar: { label: 'Min profil', order: 90 } },
  },
  {
    path: '/login',
    name: 'login',
    component: LoginView,
    meta: { layout: 'auth', title: 'Logg inn', skipTracking: true },
  },
  {
    path: '/registrer',
    name: 'register',
    component: () => import('./NotFoundView.vue'),
    meta: { layout: 'auth', title: 'Registrer bruker', skipTracking: true },
  },
  {
    path: '/:pathMatch(.*)*',
    name: 'not-found',
    component: () => import('./NotFoundView.vue'),
    meta: { ...signedIn, title: 'Siden finnes ikke', pageType: 'other' },
  },
  {
    path: '/tools/',
    name: 'tools-menu',
    component: () => import('./menus/ToolsMenuView.vue'),
    meta: {
      ...signedIn,
      tabTitle: 'Verktøy',
      sidebar: { label: 'Verktøy', order: 70, to: '/tools', prefix: '/tools/' },
    },
  },
  {
    path: '/admin',
    name: 'admin',
    component: () => import('./menus/AdminMenuView.vue'),
    meta: {
      ...signedIn,
      title: 'Administrasjon',
      pageType: 'settings',
      sidebar: { label: 'Admin', order: 80, prefix: '/admin/', admin: true },
    },
  },
]

/** The shell's routes followed by each feature's, in the order given. */
export function joinRoutes(featureRoutes: readonly (readonly RouteRecordRaw[])[]): RouteRecordRaw[] {
  return [...shellRoutes, ...featureRoutes.flat()]
}
