// The document library, the useful links and the HR page.
import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'

const meta = { ...signedIn, title: 'Dokumenter', pageType: 'document' }

export const documentRoutes: RouteRecordRaw[] = [
  {
    path: '/dokumenter',
    name: 'documents',
    component: () => import('./DocumentsView.vue'),
    meta: { ...meta, sidebar: { label: 'Dokumenter', order: 40, prefix: '/dokumenter/' } },
  },
  {
    path: '/dokumenter/linker',
    name: 'documents-links',
    component: () => import('./LinksView.vue'),
    meta: { ...meta, tabTitle: 'Nyttige lenker' },
  },
  {
    path: '/dokumenter/hr',
    name: 'documents-hr',
    component: () => import('./HrView.vue'),
    meta: { ...meta, tabTitle: 'HR' },
  },
  {
    path: '/dokumenter/:id',
    name: 'document',
    component: () => import('./DocumentsView.vue'),
    props: true,
    meta: { ...signedIn, title: 'Dokument', pageType: 'document', resourceParam: 'id' },
  },
]
