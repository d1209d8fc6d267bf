import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'

export const shipRoutes: RouteRecordRaw[] = [
  {
    path: '/sok/',
    name: 'search',
    component: () => import('./SearchView.vue'),
    meta: {
      ...signedIn,
      title: 'Søk',
      tabTitle: 'Skipssøk',
      pageType: 'dashboard',
      sidebar: { label: 'Søk', order: 20, to: '/sok', prefix: '/sok/' },
    },
  },
  {
    path: '/sok/skip/:shipid',
    name: 'ship',
    component: () => import('./ShipView.vue'),
    props: true,
    meta: {
      ...signedIn,
      title: 'Fartøy',
      tabTitle: (param) => `Fartøy ${param('shipid')}`,
      pageType: 'ship',
      resourceParam: 'shipid',
    },
  },
  {
    path: '/kart',
    name: 'map',
    component: () => import('./MapView.vue'),
    meta: {
      ...signedIn,
      title: 'Kart',
      tabTitle: 'Kart',
      pageType: 'map',
      sidebar: { label: 'Kart', order: 30, prefix: '/kart/' },
    },
  },
  {
    path: '/sok/skip/:shipId/superredigering',
    name: 'ship-super-editor',
    component: () => import('./ShipSuperEditorView.vue'),
    props: true,
    meta: { ...signedIn, tabTitle: 'Rediger fartøy' },
  },
]
