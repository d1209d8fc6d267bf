// The ZELMO product pages, under the documents section.
import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'
import { askWebGlEarly } from './viewer/webglProbe'
import { parseModelEarly } from './viewer/parseWorker'
import { HL40_MODEL_SRC } from './hl40ModelSource'

const meta = { ...signedIn, title: 'Dokumenter', pageType: 'document' }

export const productRoutes: RouteRecordRaw[] = [
  {
    path: '/dokumenter/zelmo-produkter',
    name: 'zelmo-products',
    component: () => import('./ZelmoProductMenuView.vue'),
    meta: { ...meta, tabTitle: 'ZELMO-produkter' },
  },
  {
    path: '/dokumenter/zelmo-produkter/thruster/mekanisk',
    name: 'zelmo-products-thruster-mekanisk',
    component: () => import('./ThrusterView.vue'),
    meta: { ...meta, tabTitle: 'Thrustere' },
  },
  {
    path: '/dokumenter/zelmo-produkter/thruster/elektro',
    name: 'zelmo-products-thruster-elektro',
    component: () => import('./ThrusterStyresystemView.vue'),
    meta: { ...meta, tabTitle: 'Thruster styresystem' },
  },
  {
    path: '/dokumenter/zelmo-produkter/steering-gear',
    name: 'zelmo-products-steering-gear',
    component: () => import('./SteeringGearView.vue'),
    meta: { ...meta, tabTitle: 'Styremaskin' },
  },
  {
    path: '/dokumenter/zelmo-produkter/winch',
    name: 'zelmo-products-winch',
    component: () => import('./WinchMenuView.vue'),
    meta: { ...meta, tabTitle: 'Vinsjer' },
  },
  {
    path: '/dokumenter/zelmo-produkter/winch/hl40-clutch',
    name: 'zelmo-products-winch-hl40-clutch',
    // The 3D viewer's WebGL check and the model's download and parse start while the page loads (webglProbe.ts,
    // parseWorker.ts).
    component: () => (askWebGlEarly(), parseModelEarly(HL40_MODEL_SRC), import('./Hl40ClutchView.vue')),
    meta: { ...meta, title: 'HL40 med clutch' },
  },
  {
    path: '/dokumenter/zelmo-produkter/winch/hl60-ventilblokk',
    name: 'zelmo-products-winch-hl60-ventilblokk',
    component: () => import('./HydraulikkblokkView.vue'),
    meta: { ...meta, tabTitle: 'HL60 ventilblokk' },
  },
]
