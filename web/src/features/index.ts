// Every feature's pages and the parts it adds to the frame, handed to the shell by main.ts.
import type { RouteRecordRaw } from 'vue-router'
import type { FrameParts } from '@/shell/layouts/frameParts'
import { adminRoutes } from './admin/routes'
import { assistantRoutes } from './assistant/routes'
import { autotuneRoutes } from './autotune/routes'
import { dashboardRoutes } from './dashboard/routes'
import { documentRoutes } from './documents/routes'
import { networkRoutes } from './network/routes'
import { productRoutes } from './products/routes'
import { serviceRoutes } from './service/routes'
import { shipRoutes } from './ships/routes'
import SidebarSyncBlock from './ships/SidebarSyncBlock.vue'
import { ticketRoutes } from './tickets/routes'
import { useTicketNotifications } from './tickets/ticketNotifications'
import { updateRoutes } from './updates/routes'
import VersionBadge from './updates/VersionBadge.vue'
import { vncRoutes } from './vnc/routes'

export const featureRoutes: readonly (readonly RouteRecordRaw[])[] = [
  dashboardRoutes,
  shipRoutes,
  documentRoutes,
  productRoutes,
  serviceRoutes,
  ticketRoutes,
  vncRoutes,
  networkRoutes,
  autotuneRoutes,
  assistantRoutes,
  adminRoutes,
  updateRoutes,
]

export const featureFrameParts: FrameParts = {
  sync: SidebarSyncBlock,
  version: VersionBadge,
  useSidebarCounter: useTicketNotifications,
}
