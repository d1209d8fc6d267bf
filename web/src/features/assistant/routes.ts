import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'

export const assistantRoutes: RouteRecordRaw[] = [
  {
    path: '/tools/zelmo-ai',
    alias: '/zelmo-ai',
    name: 'zelmo-ai',
    component: () => import('./ZelmoAIView.vue'),
    meta: {
      ...signedIn,
      title: 'ZELMO AI',
      pageType: 'settings',
      menu: {
        menu: 'tools',
        order: 10,
        title: 'ZELMO AI',
        description: 'Still spørsmål til ZELMOs AI-assistent',
        preset: 'violet',
      },
    },
  },
]
