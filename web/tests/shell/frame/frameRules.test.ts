import { describe, expect, it } from 'vitest'
import { headerTabTitle } from '@/shell/header/tabTitle'
import { badgeText, isHighlighted, sidebarLinks } from '@/shell/frame/sidebarLinks'
import { presetStyle } from '@/shell/menus/menuCards'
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
