import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'

const adminOnly = { ...signedIn, requiresAdmin: true } as const

export const adminRoutes: RouteRecordRaw[] = [
  {
    path: '/admin/ais',
    name: 'admin-ais',
    component: () => import('./AdminAisView.vue'),
    meta: {
      ...adminOnly,
      title: 'Global AIS',
      pageType: 'settings',
      menu: {
        menu: 'admin',
        order: 10,
        title: 'Global AIS',
        description: 'MMSI-liste og gratis posisjonssporing utenfor Norge',
        preset: 'blue',
      },
    },
  },
  {
    path: '/admin/analytics',
    name: 'admin-analytics',
    component: () => import('./AdminAnalyticsView.vue'),
    meta: {
      ...adminOnly,
      title: 'Analyse',
      pageType: 'settings',
      menu: {
        menu: 'admin',
        order: 20,
        title: 'Analyse',
        description: 'Besøk, brukere, skipsaktivitet og tidsbruk',
        preset: 'cyan',
      },
    },
  },
  {
    path: '/admin/users',
    name: 'admin-users',
    component: () => import('./AdminUsersView.vue'),
    props: true,
    meta: {
      ...adminOnly,
      tabTitle: 'Brukere',
      menu: {
        menu: 'admin',
        order: 30,
        title: 'Brukere',
        description: 'Administrer brukere og tilganger',
        preset: 'cyan',
      },
    },
  },
  {
    path: '/admin/sdir/new-ships',
    name: 'admin-sdir-new-ships',
    component: () => import('./SdirNewShipsView.vue'),
    props: true,
    meta: {
      ...adminOnly,
      tabTitle: 'Nye fartøy',
      menu: {
        menu: 'admin',
        order: 50,
        title: 'SDIR - Nye skip',
        description: 'Nye skip registrert i SDIR',
        preset: 'green',
      },
    },
  },
]
