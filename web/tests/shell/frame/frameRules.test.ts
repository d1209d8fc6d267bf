import { describe, expect, it } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { headerTabTitle } from '@/shell/header/tabTitle'
import { badgeText, isHighlighted, sidebarLinks } from '@/shell/frame/sidebarLinks'
import { menuCards, presetStyle } from '@/shell/menus/menuCards'
import { appRoutes } from '../appRoutes'

describe('page header tab title', () => {
  it.each([
    ['Skjema', 'ZELMO Intern', 'Skjema'],
    ['Pumpe lekker', 'T-1042', 'T-1042 · Pumpe lekker'],
    ['T-1042', 'T-1042', 'T-1042'],
    ['Pumpe', '', 'Pumpe'],
    ['   ', 'T-1', null],
  ])('title %j with eyebrow %j names the tab %j', (title, eyebrow, expected) => {
    expect(headerTabTitle(title, eyebrow)).toBe(expected)
  })
})

describe('sidebar highlight', () => {
  const highlighted = (path: string) =>
    sidebarLinks(appRoutes)
      .filter((l) => isHighlighted(l, path))
      .map((l) => l.label)
  it.each([
    ['/', []],
    ['/hjem', ['Hjem']],
    ['/sok/skip/42', ['Søk']],
    ['/sok', ['Søk']],
    ['/kartoteket', []],
    ['/support/123', ['Tickets']],
    ['/tools/vnc', ['Verktøy']],
    ['/admin/users', ['Admin']],
    ['/profil', []],
  ])('%s highlights %j', (path, labels) => {
    expect(highlighted(path)).toEqual(labels)
  })

  it.each([
    [1, '1'],
    [99, '99'],
    [100, '99+'],
  ])('a ticket count of %i shows %s', (count, text) => {
    expect(badgeText(count)).toBe(text)
  })
})

describe('menu card presets', () => {
  it.each([
    ['violet', 'hsl(265 85% 70%)', '42%'],
    ['slate', 'hsl(215 20% 75%)', '38%'],
    ['unknown', 'hsl(var(--primary))', '42%'],
    ['constructor', 'hsl(var(--primary))', '42%'],
  ])('%s', (preset, accent, border) => {
    expect(presetStyle(preset)).toEqual({ '--card-accent': accent, '--card-border': border })
  })
})

describe('the frame read from the route records', () => {
  // The router's own records: the assistant's alias is a second record that must add no second card.
  const routes = createRouter({ history: createMemoryHistory(), routes: appRoutes }).getRoutes()

  it('the sidebar links, in order, with their targets', () => {
    expect(sidebarLinks(routes).map((link) => [link.label, link.to, !!link.admin, !!link.tickets])).toEqual([
      ['Hjem', '/hjem', false, false],
      ['Søk', '/sok', false, false],
      ['Kart', '/kart', false, false],
      ['Dokumenter', '/dokumenter', false, false],
      ['Service og elektro', '/service', false, false],
      ['Tickets', '/support', false, true],
      ['Verktøy', '/tools', false, false],
      ['Admin', '/admin', true, false],
      ['Min profil', '/profil', false, false],
    ])
  })

  it.each([
    [
      'tools',
      [
        ['ZELMO AI', '/tools/zelmo-ai'],
        ['VNC Viewer', '/tools/vnc'],
        ['FQ Autotune', '/tools/fq-autotune'],
        ['Nettverksskanner', '/tools/network-scanner'],
        ['Winch Load Calculator', '/tools/winch-load-calculator'],
      ],
    ],
    [
      'admin',
      [
        ['Global AIS', '/admin/ais'],
        ['Analyse', '/admin/analytics'],
        ['Brukere', '/admin/users'],
        ['Oppdateringer', '/admin/updates'],
        ['SDIR - Nye skip', '/admin/sdir/new-ships'],
      ],
    ],
  ] as const)('the %s menu holds its cards in order', (menu, cards) => {
    expect(menuCards(routes, menu).map((card) => [card.title, card.to])).toEqual(cards)
  })
})
