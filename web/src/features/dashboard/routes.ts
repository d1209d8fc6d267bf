// The start page, under both of its addresses.
import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'

const meta = { ...signedIn, title: 'Dashboard', tabTitle: 'Hjem', pageType: 'dashboard' }

export const dashboardRoutes: RouteRecordRaw[] = [
  {
    path: '/hjem',
    name: 'dashboard-h',
    component: () => import('./DashboardView.vue'),
    meta: { ...meta, sidebar: { label: 'Hjem', order: 10, prefix: '/hjem' } },
  },
  {
    path: '/',
    name: 'dashboard',
    component: () => import('./DashboardView.vue'),
    meta,
  },
]
