// The product menu and the winch menu, and the breadcrumb trails of the pages below them.
import type { Breadcrumb } from '@/shell/header/PageHeader.vue'
import type { MenuCard } from '@/shell/menus/menuCards'

const DOCUMENTS: Breadcrumb = { label: 'Dokumenter', to: '/dokumenter' }
const PRODUCTS: Breadcrumb = { label: 'ZELMOs produkter', to: '/dokumenter/zelmo-produkter' }

/** The product menu's own trail. */
export const documentsCrumbs: Breadcrumb[] = [DOCUMENTS]
/** The trail of a product page and of the winch menu. */
export const productsCrumbs: Breadcrumb[] = [DOCUMENTS, PRODUCTS]
/** The trail of a winch document page. */
export const winchCrumbs: Breadcrumb[] = [
  DOCUMENTS,
  PRODUCTS,
  { label: 'Vinsj', to: '/dokumenter/zelmo-produkter/winch' },
]

/** One card per product family; on each the description repeats the title. */
export const productMenuCards: readonly MenuCard[] = (
  [
    ['Thrustere', '/dokumenter/zelmo-produkter/thruster/mekanisk', 'cyan'],
    ['Thrustere styresystem', '/dokumenter/zelmo-produkter/thruster/elektro', 'cyan'],
    ['Styremaskin', '/dokumenter/zelmo-produkter/steering-gear', 'rose'],
    // No page answers this path yet: the card opens the not-found page.
    ['Capstan', '/dokumenter/zelmo-produkter/capstan', 'slate'],
    ['Winch', '/dokumenter/zelmo-produkter/winch', 'slate'],
  ] as const
).map(([title, to, preset]) => ({ title, description: title, to, preset }))

export const winchMenuCards: readonly MenuCard[] = [
  {
    title: 'HL40 med clutch',
    description: '3D-modell og teknisk dokumentasjon',
    to: '/dokumenter/zelmo-produkter/winch/hl40-clutch',
    preset: 'cyan',
  },
  {
    title: 'HL60 Ventilblokk',
    description: 'HL60 Ventilblokk',
    to: '/dokumenter/zelmo-produkter/winch/hl60-ventilblokk',
    preset: 'cyan',
  },
]
