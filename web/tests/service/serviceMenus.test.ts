import { describe, expect, it } from 'vitest'
import { h } from 'vue'
import { mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter, type RouteRecordRaw } from 'vue-router'
import { appRoutes } from '../shell/appRoutes'
import { defaultTabTitle } from '@/shell/workspace/tabRules'
import {
  indicatorMenuCards,
  joystickHendlerMenuCards,
  plcMenuCards,
  serviceMenuCards,
  zqMenuCards,
} from '@/features/service/serviceMenus'
import ServiceMenuView from '@/features/service/ServiceMenuView.vue'
import IndicatorMenuView from '@/features/service/IndicatorMenuView.vue'
import { WORKSPACE_TAB_KEY } from '@/shell/workspace/context'

const router = createRouter({ history: createMemoryHistory(), routes: appRoutes })
const tabTitleOf = (path: string) => defaultTabTitle(router.resolve(path) as Parameters<typeof defaultTabTitle>[0])

// What the guards, the document title and the visit log read of a record; the frame's placements are read elsewhere.
const pageMeta = ({ meta = {} }: RouteRecordRaw) => ({
  requiresAuth: meta.requiresAuth,
  title: meta.title,
  pageType: meta.pageType,
})

// Every card of the five menus, with the route it must open.
const cardTargets: [string, string][] = [
  ['/service/plc/', 'service-plc'],
  ['/service/zq-boxes/', 'service-zq'],
  ['/service/joystick-hendler/', 'service-joystick-hendler'],
  ['/service/gps/', 'service-gps'],
  ['/service/nettverkswitch/', 'not-found'],
  ['/service/indikatorer-sensorer/', 'service-indikatorer-sensorer'],
  ['/service/leksikon/', 'service-leksikon'],
  ['/service/plc/rt100', 'service-plc-rt100'],
  ['/service/plc/io-overview', 'service-plc-io-overview'],
  ['/service/omron-plc-data-types', 'service-omron-plc-data-types'],
  ['/service/zq-boxes/programming/', 'not-found'],
  ['/service/zq-boxes/overview', 'not-found'],
  ['/service/joystick-hendler/fargekoder', 'service-joystick-hendler-fargekoder'],
  ['/service/joystick-hendler/joystick-bytteguide', 'service-joystick-hendler-joystick-bytteguide'],
  ['/service/indikatorer-sensorer/pex417', 'not-found'],
  ['/service/indikatorer-sensorer/bv96', 'not-found'],
  ['/service/indikatorer-sensorer/gku96', 'not-found'],
]

describe('the service menus', () => {
  it('hold the 17 cards, in menu order', () => {
    const all = [serviceMenuCards, plcMenuCards, zqMenuCards, joystickHendlerMenuCards, indicatorMenuCards].flat()
    expect(all.map((card) => card.to)).toEqual(cardTargets.map(([to]) => to))
  })

  const toggleSlash = (path: string) => (path.endsWith('/') ? path.slice(0, -1) : `${path}/`)
  it.each(cardTargets)('%s opens %s, also in upper case and with the final "/" toggled', (to, name) => {
    for (const path of [to, to.toUpperCase(), toggleSlash(to), toggleSlash(to).toUpperCase()]) {
      expect([path, router.resolve(path).name]).toEqual([path, name])
    }
  })

  it.each([
    // name, path, pageType, default tab title, loaded with the application
    ['service-electrical', '/service', 'yard', 'Service elektro', true],
    ['service-plc', '/service/plc/', 'menu', 'PLS', true],
    ['service-zq', '/service/zq-boxes/', 'service', 'ZQ-bokser', false],
    ['service-joystick-hendler', '/service/joystick-hendler', 'menu', 'Joystick og hendler', false],
    ['service-indikatorer-sensorer', '/service/indikatorer-sensorer/', 'menu', 'Sensorer og indikatorer', false],
    ['service-plc-io-overview', '/service/plc/io-overview', 'service', 'I/O-oversikt', false],
    ['service-omron-plc-data-types', '/service/omron-plc-data-types', 'service', 'Datatyper', false],
  ])('%s: %s, page type %s, tab "%s"', (name, path, pageType, tabTitle, eager) => {
    const record = appRoutes.find((r) => r.name === name)!
    expect(record.path).toBe(path)
    expect(pageMeta(record)).toEqual({ requiresAuth: true, title: 'Service elektro', pageType })
    expect(tabTitleOf(path)).toBe(tabTitle)
    // A page loaded on first use is a function that imports it; one loaded with the application is the page.
    expect(typeof record.component === 'function').toBe(!eager)
  })

  it('the calculator route has no title or page type, and its tab is "Vinsjberegning"', () => {
    const record = appRoutes.find((r) => r.name === 'winch-load-calculator')!
    expect(pageMeta(record)).toEqual({ requiresAuth: true, title: undefined, pageType: undefined })
    expect(tabTitleOf('/tools/winch-load-calculator')).toBe('Vinsjberegning')
  })
})

describe('a service menu page', () => {
  const linkRouter = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:any(.*)*', component: { render: () => h('div') } }],
  })

  it.each([
    [ServiceMenuView, 'Service og Elektro', ['Hjem', 'Service og Elektro'], '/', 7],
    [
      IndicatorMenuView,
      'Indikatorer og sensorer',
      ['Hjem', 'Service og elektro', 'Indikatorer og sensorer'],
      '/service',
      3,
    ],
  ] as const)('shows its header, names its tab, and lays out its cards', (page, title, trail, back, cards) => {
    const titles: string[] = []
    const view = mount(page, {
      global: {
        plugins: [linkRouter],
        provide: { [WORKSPACE_TAB_KEY as symbol]: { setTitle: (t: string) => titles.push(t) } },
      },
    })
    expect(view.get('h1').text()).toBe(title)
    expect(titles).toEqual([title])
    expect(view.findAll('nav li').map((li) => li.text().replace(/\s*\/$/, ''))).toEqual(trail)
    expect(view.get('.page-header-back').attributes('href')).toBe(back)
    expect(view.findAll('a.menu-card')).toHaveLength(cards)
  })
})
