// Menu pages: one card per destination, each with an accent colour preset. The tools and admin menus show the cards
// their pages' route records ask for (meta.menu).
import type { PlacedRoute } from '../routeRecords'
import type { MenuPlacement } from '../routes'
export type MenuPreset =
  'cyan' | 'blue' | 'green' | 'amber' | 'rose' | 'violet' | 'teal' | 'lime' | 'orange' | 'pink' | 'slate' | 'white'

export interface MenuCard {
  title: string
  description: string
  to: string
  preset: MenuPreset | string
}

const presets: Readonly<Record<string, { accent: string; border?: number }>> = {
  cyan: { accent: 'hsl(var(--primary))' },
  blue: { accent: 'hsl(var(--info))' },
  green: { accent: 'hsl(var(--success))' },
  amber: { accent: 'hsl(var(--warning))' },
  rose: { accent: 'hsl(350 86% 64%)' },
  violet: { accent: 'hsl(265 85% 70%)' },
  teal: { accent: 'hsl(171 78% 48%)' },
  lime: { accent: 'hsl(84 81% 55%)' },
  orange: { accent: 'hsl(24 95% 58%)' },
  pink: { accent: 'hsl(326 86% 66%)' },
  slate: { accent: 'hsl(215 20% 75%)', border: 38 },
  white: { accent: 'hsl(0 0% 100%)', border: 38 },
}

/** The card's accent colour and border strength (percent); an unknown preset takes the primary colour. */
export function presetStyle(preset: string): Record<string, string> {
  const { accent, border = 42 } = Object.hasOwn(presets, preset) ? presets[preset]! : presets.cyan!
  return { '--card-accent': accent, '--card-border': `${border}%` }
}

/** The route records' cards on the given menu, in their order; an alias record adds no second card. */
export function menuCards(routes: readonly PlacedRoute[], menu: MenuPlacement['menu']): MenuCard[] {
  return routes
    .filter((route) => !route.aliasOf && route.meta?.menu?.menu === menu)
    .map((route) => ({ path: route.path, placement: route.meta!.menu! }))
    .sort((a, b) => a.placement.order - b.placement.order)
    .map(({ path, placement: { title, description, preset } }) => ({ title, description, to: path, preset }))
}
