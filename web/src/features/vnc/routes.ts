import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'

export const vncRoutes: RouteRecordRaw[] = [
  {
    path: '/tools/vnc',
    name: 'vnc-viewer',
    component: () => import('./VncViewerView.vue'),
    meta: {
      ...signedIn,
      title: 'VNC Viewer',
      pageType: 'other',
      menu: {
        menu: 'tools',
        order: 20,
        title: 'VNC Viewer',
        description: 'Koble til HMI med hurtigvalg eller IP-adresse',
        preset: 'blue',
      },
    },
  },
]
