import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'

export const autotuneRoutes: RouteRecordRaw[] = [
  {
    path: '/tools/fq-autotune',
    name: 'fq-autotune',
    component: () => import('./FqAutotuneView.vue'),
    meta: {
      ...signedIn,
      title: 'FQ Autotune',
      pageType: 'other',
      menu: {
        menu: 'tools',
        order: 30,
        title: 'FQ Autotune',
        description: 'DP-kurver, regulatorverdier og analyse av sprangrespons',
        preset: 'teal',
      },
    },
  },
]
