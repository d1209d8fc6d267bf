// The service and electrical pages and the winch load calculator. The two first menus come with the application.
import type { RouteRecordRaw } from 'vue-router'
import { signedIn } from '@/shell/routes'
import PlcMenuView from './PlcMenuView.vue'
import ServiceMenuView from './ServiceMenuView.vue'

const title = 'Service elektro'

export const serviceRoutes: RouteRecordRaw[] = [
  {
    path: '/service',
    name: 'service-electrical',
    component: ServiceMenuView,
    meta: {
      ...signedIn,
      title,
      pageType: 'yard',
      sidebar: { label: 'Service og elektro', order: 50, prefix: '/service/' },
    },
  },
  {
    path: '/service/plc/',
    name: 'service-plc',
    component: PlcMenuView,
    meta: { ...signedIn, title, tabTitle: 'PLS', pageType: 'menu' },
  },
  {
    path: '/service/plc/rt100',
    name: 'service-plc-rt100',
    component: () => import('./Rt100SetupView.vue'),
    meta: { ...signedIn, title, tabTitle: 'RT100', pageType: 'service' },
  },
  {
    path: '/service/plc/io-overview',
    name: 'service-plc-io-overview',
    component: () => import('./IoOverviewView.vue'),
    meta: { ...signedIn, title, tabTitle: 'I/O-oversikt', pageType: 'service' },
  },
  {
    path: '/service/omron-plc-data-types',
    name: 'service-omron-plc-data-types',
    component: () => import('./DataTypesView.vue'),
    meta: { ...signedIn, title, tabTitle: 'Datatyper', pageType: 'service' },
  },
  {
    path: '/service/zq-boxes/',
    name: 'service-zq',
    component: () => import('./ZqMenuView.vue'),
    meta: { ...signedIn, title, tabTitle: 'ZQ-bokser', pageType: 'service' },
  },
  {
    path: '/service/joystick-hendler',
    name: 'service-joystick-hendler',
    component: () => import('./JoystickHendlerMenuView.vue'),
    meta: { ...signedIn, title, tabTitle: 'Joystick og hendler', pageType: 'menu' },
  },
  {
    path: '/service/joystick-hendler/fargekoder',
    name: 'service-joystick-hendler-fargekoder',
    component: () => import('./ColorCodesView.vue'),
    meta: { ...signedIn, title, tabTitle: 'Fargekoder', pageType: 'menu' },
  },
  {
    path: '/service/joystick-hendler/joystick-bytteguide',
    name: 'service-joystick-hendler-joystick-bytteguide',
    component: () => import('./LeverReplacementView.vue'),
    meta: { ...signedIn, title, tabTitle: 'Bytte joystick', pageType: 'menu' },
  },
  {
    path: '/service/gps/',
    name: 'service-gps',
    component: () => import('./GpsSetupView.vue'),
    meta: { ...signedIn, title, tabTitle: 'GPS', pageType: 'menu' },
  },
  {
    path: '/service/indikatorer-sensorer/',
    name: 'service-indikatorer-sensorer',
    component: () => import('./IndicatorMenuView.vue'),
    meta: { ...signedIn, title, tabTitle: 'Sensorer og indikatorer', pageType: 'menu' },
  },
  {
    path: '/service/leksikon',
    name: 'service-leksikon',
    component: () => import('./LeksikonView.vue'),
    meta: { ...signedIn, title, tabTitle: 'Leksikon', pageType: 'menu' },
  },
  {
    path: '/tools/winch-load-calculator',
    name: 'winch-load-calculator',
    component: () => import('./WinchLoadCalcView.vue'),
    meta: {
      ...signedIn,
      tabTitle: 'Vinsjberegning',
      menu: {
        menu: 'tools',
        order: 50,
        title: 'Winch Load Calculator',
        description: 'Beregner kalibreringsverdier på veieceller for vinsj',
        preset: 'blue',
      },
    },
  },
]
