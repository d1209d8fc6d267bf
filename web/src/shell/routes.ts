// The route table of every page. Pages are fetched on first navigation; a feature's page file lives in
// features/<area>/ and is imported here by path. A page whose feature is not built yet shows FeaturePlaceholder
// (the route's title) until its feature replaces that import. The sign-in page comes with the application itself:
// it is the first screen of every signed-out start, which then waits for no second fetch.
import type { RouteLocationNormalized, RouteRecordRaw } from 'vue-router'
import PlcMenuView from '@/features/service/PlcMenuView.vue'
import ServiceMenuView from '@/features/service/ServiceMenuView.vue'
import { askWebGlEarly } from '@/features/documents/viewer/webglProbe'
import LoginView from './session/LoginView.vue'

declare module 'vue-router' {
  interface RouteMeta {
    requiresAuth?: boolean
    requiresAdmin?: boolean
    layout?: 'auth'
    title?: string
    pageType?: string
    resourceParam?: string
    skipTracking?: boolean
  }
}

/** The optional ship id of the ticket form: a number, or null when absent or empty. */
export function ticketCreateProps(route: RouteLocationNormalized): { shipId: number | null } {
  const raw = route.params.shipId
  const text = Array.isArray(raw) ? raw[0] : raw
  return { shipId: text ? Number(text) : null }
}

const auth = { requiresAuth: true } as const

export const appRoutes: RouteRecordRaw[] = [
  {
    path: '/tools/vnc',
    name: 'vnc-viewer',
    component: () => import('@/features/vnc/VncViewerView.vue'),
    meta: { ...auth, title: 'VNC Viewer', pageType: 'other' },
  },
  {
    path: '/profil',
    name: 'profile',
    component: () => import('./session/ProfileView.vue'),
    meta: { ...auth, title: 'Min profil', skipTracking: true },
  },
  {
    path: '/hjem',
    name: 'dashboard-h',
    component: () => import('@/features/dashboard/DashboardView.vue'),
    meta: { ...auth, title: 'Dashboard', pageType: 'dashboard' },
  },
  {
    path: '/',
    name: 'dashboard',
    component: () => import('@/features/dashboard/DashboardView.vue'),
    meta: { ...auth, title: 'Dashboard', pageType: 'dashboard' },
  },
  {
    path: '/login',
    name: 'login',
    component: LoginView,
    meta: { layout: 'auth', title: 'Logg inn', skipTracking: true },
  },
  {
    path: '/registrer',
    name: 'register',
    component: () => import('./NotFoundView.vue'),
    meta: { layout: 'auth', title: 'Registrer bruker', skipTracking: true },
  },
  {
    path: '/sok/',
    name: 'search',
    component: () => import('@/features/ships/SearchView.vue'),
    meta: { ...auth, title: 'Søk', pageType: 'dashboard' },
  },
  {
    path: '/sok/skip/:shipid',
    name: 'ship',
    component: () => import('@/features/ships/ShipView.vue'),
    props: true,
    meta: { ...auth, title: 'Fartøy', pageType: 'ship', resourceParam: 'shipid' },
  },
  {
    path: '/kart',
    name: 'map',
    component: () => import('@/features/ships/MapView.vue'),
    meta: { ...auth, title: 'Kart', pageType: 'map' },
  },
  {
    path: '/dokumenter',
    name: 'documents',
    component: () => import('@/features/documents/DocumentsView.vue'),
    meta: { ...auth, title: 'Dokumenter', pageType: 'document' },
  },
  {
    path: '/dokumenter/zelmo-produkter',
    name: 'zelmo-products',
    component: () => import('@/features/documents/products/ZelmoProductMenuView.vue'),
    meta: { ...auth, title: 'Dokumenter', pageType: 'document' },
  },
  {
    path: '/dokumenter/zelmo-produkter/thruster/mekanisk',
    name: 'zelmo-products-thruster-mekanisk',
    component: () => import('@/features/documents/products/ThrusterView.vue'),
    meta: { ...auth, title: 'Dokumenter', pageType: 'document' },
  },
  {
    path: '/dokumenter/zelmo-produkter/thruster/elektro',
    name: 'zelmo-products-thruster-elektro',
    component: () => import('@/features/documents/products/ThrusterStyresystemView.vue'),
    meta: { ...auth, title: 'Dokumenter', pageType: 'document' },
  },
  {
    path: '/dokumenter/zelmo-produkter/steering-gear',
    name: 'zelmo-products-steering-gear',
    component: () => import('@/features/documents/products/SteeringGearView.vue'),
    meta: { ...auth, title: 'Dokumenter', pageType: 'document' },
  },
  {
    path: '/dokumenter/zelmo-produkter/winch',
    name: 'zelmo-products-winch',
    component: () => import('@/features/documents/products/WinchMenuView.vue'),
    meta: { ...auth, title: 'Dokumenter', pageType: 'document' },
  },
  {
    path: '/dokumenter/zelmo-produkter/winch/hl40-clutch',
    name: 'zelmo-products-winch-hl40-clutch',
    // The 3D viewer's WebGL check starts while the page loads (webglProbe.ts).
    component: () => (askWebGlEarly(), import('@/features/documents/products/Hl40ClutchView.vue')),
    meta: { ...auth, title: 'HL40 med clutch', pageType: 'document' },
  },
  {
    path: '/dokumenter/zelmo-produkter/winch/hl60-ventilblokk',
    name: 'zelmo-products-winch-hl60-ventilblokk',
    component: () => import('@/features/documents/products/HydraulikkblokkView.vue'),
    meta: { ...auth, title: 'Dokumenter', pageType: 'document' },
  },
  {
    path: '/dokumenter/linker',
    name: 'documents-links',
    component: () => import('@/features/documents/LinksView.vue'),
    meta: { ...auth, title: 'Dokumenter', pageType: 'document' },
  },
  {
    path: '/dokumenter/hr',
    name: 'documents-hr',
    component: () => import('@/features/documents/HrView.vue'),
    meta: { ...auth, title: 'Dokumenter', pageType: 'document' },
  },
  {
    path: '/dokumenter/:id',
    name: 'document',
    component: () => import('@/features/documents/DocumentsView.vue'),
    props: true,
    meta: { ...auth, title: 'Dokument', pageType: 'document', resourceParam: 'id' },
  },
  {
    path: '/service',
    name: 'service-electrical',
    component: ServiceMenuView,
    meta: { ...auth, title: 'Service elektro', pageType: 'yard' },
  },
  {
    path: '/service/plc/',
    name: 'service-plc',
    component: PlcMenuView,
    meta: { ...auth, title: 'Service elektro', pageType: 'menu' },
  },
  {
    path: '/service/plc/rt100',
    name: 'service-plc-rt100',
    component: () => import('@/features/service/Rt100SetupView.vue'),
    meta: { ...auth, title: 'Service elektro', pageType: 'service' },
  },
  {
    path: '/service/plc/io-overview',
    name: 'service-plc-io-overview',
    component: () => import('@/features/service/IoOverviewView.vue'),
    meta: { ...auth, title: 'Service elektro', pageType: 'service' },
  },
  {
    path: '/service/omron-plc-data-types',
    name: 'service-omron-plc-data-types',
    component: () => import('@/features/service/DataTypesView.vue'),
    meta: { ...auth, title: 'Service elektro', pageType: 'service' },
  },
  {
    path: '/service/zq-boxes/',
    name: 'service-zq',
    component: () => import('@/features/service/ZqMenuView.vue'),
    meta: { ...auth, title: 'Service elektro', pageType: 'service' },
  },
  {
    path: '/service/joystick-hendler',
    name: 'service-joystick-hendler',
    component: () => import('@/features/service/JoystickHendlerMenuView.vue'),
    meta: { ...auth, title: 'Service elektro', pageType: 'menu' },
  },
  {
    path: '/service/joystick-hendler/fargekoder',
    name: 'service-joystick-hendler-fargekoder',
    component: () => import('@/features/service/ColorCodesView.vue'),
    meta: { ...auth, title: 'Service elektro', pageType: 'menu' },
  },
  {
    path: '/service/joystick-hendler/joystick-bytteguide',
    name: 'service-joystick-hendler-joystick-bytteguide',
    component: () => import('@/features/service/LeverReplacementView.vue'),
    meta: { ...auth, title: 'Service elektro', pageType: 'menu' },
  },
  {
    path: '/service/gps/',
    name: 'service-gps',
    component: () => import('@/features/service/GpsSetupView.vue'),
    meta: { ...auth, title: 'Service elektro', pageType: 'menu' },
  },
  {
    path: '/service/indikatorer-sensorer/',
    name: 'service-indikatorer-sensorer',
    component: () => import('@/features/service/IndicatorMenuView.vue'),
    meta: { ...auth, title: 'Service elektro', pageType: 'menu' },
  },
  {
    path: '/service/leksikon',
    name: 'service-leksikon',
    component: () => import('@/features/service/LeksikonView.vue'),
    meta: { ...auth, title: 'Service elektro', pageType: 'menu' },
  },
  {
    path: '/support',
    name: 'support',
    component: () => import('@/features/tickets/SupportView.vue'),
    meta: { ...auth, title: 'Support', pageType: 'settings' },
  },
  {
    path: '/support/ticket',
    name: 'ticket',
    component: () => import('@/features/tickets/TicketView.vue'),
    meta: { ...auth, title: 'Support', pageType: 'settings' },
  },
  {
    path: '/support/new/:shipId?',
    name: 'support-ticket-create',
    component: () => import('@/features/tickets/SupportTicketCreateView.vue'),
    props: ticketCreateProps,
    meta: { ...auth, title: 'Lag ticket', pageType: 'support-ticket-create' },
  },
  {
    path: '/support/:ticketId',
    name: 'support-ticket',
    component: () => import('@/features/tickets/TicketView.vue'),
    props: true,
    meta: { ...auth, title: 'Support ticket', pageType: 'support-ticket', resourceParam: 'ticketId' },
  },
  {
    path: '/:pathMatch(.*)*',
    name: 'not-found',
    component: () => import('./NotFoundView.vue'),
    meta: { ...auth, title: 'Siden finnes ikke', pageType: 'other' },
  },
  {
    path: '/tools/',
    name: 'tools-menu',
    component: () => import('./menus/ToolsMenuView.vue'),
    meta: { ...auth },
  },
  {
    path: '/tools/network-scanner',
    name: 'network-scanner',
    component: () => import('@/features/network/NetworkScannerView.vue'),
    meta: { ...auth },
  },
  {
    path: '/tools/fq-autotune',
    name: 'fq-autotune',
    component: () => import('@/features/autotune/FqAutotuneView.vue'),
    meta: { ...auth, title: 'FQ Autotune', pageType: 'other' },
  },
  {
    path: '/tools/winch-load-calculator',
    name: 'winch-load-calculator',
    component: () => import('@/features/service/WinchLoadCalcView.vue'),
    meta: { ...auth },
  },
  {
    path: '/sok/skip/:shipId/superredigering',
    name: 'ship-super-editor',
    component: () => import('@/features/ships/ShipSuperEditorView.vue'),
    props: true,
    meta: { ...auth },
  },
  {
    path: '/tools/zelmo-ai',
    alias: '/zelmo-ai',
    name: 'zelmo-ai',
    component: () => import('@/features/assistant/ZelmoAIView.vue'),
    meta: { ...auth, title: 'ZELMO AI', pageType: 'settings' },
  },
  {
    path: '/admin/ais',
    name: 'admin-ais',
    component: () => import('@/features/admin/AdminAisView.vue'),
    meta: { ...auth, requiresAdmin: true, title: 'Global AIS', pageType: 'settings' },
  },
  {
    path: '/admin/analytics',
    name: 'admin-analytics',
    component: () => import('@/features/admin/AdminAnalyticsView.vue'),
    meta: { ...auth, requiresAdmin: true, title: 'Analyse', pageType: 'settings' },
  },
  {
    path: '/admin',
    name: 'admin',
    component: () => import('./menus/AdminMenuView.vue'),
    meta: { ...auth, title: 'Administrasjon', pageType: 'settings' },
  },
  {
    path: '/admin/users',
    name: 'admin-users',
    component: () => import('@/features/admin/AdminUsersView.vue'),
    props: true,
    meta: { ...auth, requiresAdmin: true },
  },
  {
    path: '/admin/sdir/new-ships',
    name: 'admin-sdir-new-ships',
    component: () => import('@/features/admin/SdirNewShipsView.vue'),
    props: true,
    meta: { ...auth, requiresAdmin: true },
  },
  {
    path: '/admin/updates',
    name: 'admin-updates',
    component: () => import('@/features/updates/AdminUpdatesView.vue'),
    props: true,
    meta: { ...auth, requiresAdmin: true },
  },
]
