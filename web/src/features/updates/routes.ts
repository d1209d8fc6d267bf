import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'

export const updateRoutes: RouteRecordRaw[] = [
  {
    path: '/admin/updates',
    name: 'admin-updates',
    component: () => import('./AdminUpdatesView.vue'),
    props: true,
    meta: {
      ...signedIn,
      requiresAdmin: true,
      tabTitle: 'Oppdateringer',
      menu: {
        menu: 'admin',
        order: 40,
        title: 'Oppdateringer',
        description: 'Appversjoner og installasjon',
        preset: 'green',
      },
    },
  },
]
