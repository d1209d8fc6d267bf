import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'

export const networkRoutes: RouteRecordRaw[] = [
  {
    path: '/tools/network-scanner',
    name: 'network-scanner',
    component: () => import('./NetworkScannerView.vue'),
    meta: {
      ...signedIn,
      tabTitle: 'Nettverksskanner',
      menu: {
        menu: 'tools',
        order: 40,
        title: 'Nettverksskanner',
        description: 'Skanner og analyserer nettverket',
        preset: 'cyan',
      },
    },
  },
]
