import type { RouteLocationNormalized, RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'

/** The optional ship id of the ticket form: a number, or null when absent or empty. */
export function ticketCreateProps(route: RouteLocationNormalized): { shipId: number | null } {
  const raw = route.params.shipId
  const text = Array.isArray(raw) ? raw[0] : raw
  return { shipId: text ? Number(text) : null }
}

export const ticketRoutes: RouteRecordRaw[] = [
  {
    path: '/support',
    name: 'support',
    component: () => import('./SupportView.vue'),
    meta: {
      ...signedIn,
      title: 'Support',
      tabTitle: 'Tickets',
      pageType: 'settings',
      sidebar: { label: 'Tickets', order: 60, prefix: '/support/', tickets: true },
    },
  },
  {
    path: '/support/ticket',
    name: 'ticket',
    component: () => import('./TicketView.vue'),
    meta: { ...signedIn, title: 'Support', tabTitle: 'Ticket', pageType: 'settings' },
  },
  {
    path: '/support/new/:shipId?',
    name: 'support-ticket-create',
    component: () => import('./SupportTicketCreateView.vue'),
    props: ticketCreateProps,
    meta: { ...signedIn, title: 'Lag ticket', tabTitle: 'Ny ticket', pageType: 'support-ticket-create' },
  },
  {
    path: '/support/:ticketId',
    name: 'support-ticket',
    component: () => import('./TicketView.vue'),
    props: true,
    meta: {
      ...signedIn,
      title: 'Support ticket',
      tabTitle: (param) => `T-${param('ticketId')}`,
      pageType: 'support-ticket',
      resourceParam: 'ticketId',
    },
  },
]
