// The links page's fixed table of outside services, its chips and search, the host shown on a card, and copying a
// link with a short "Kopiert" mark.
import { ref } from 'vue'
import { matchesPlainSearch, plainSearchQuery } from '@/lib/plainSearch'
import type { MenuPreset } from '@/shell/menus/menuCards'
import { ALL_CHIP } from './libraryFiles'

export interface UsefulLink {
  title: string
  description: string
  /** Absolute http(s) address; also the card's identity. */
  url: string
  category: string
  tags: string[]
  preset: MenuPreset
  favorite?: boolean
}

// The company's own addresses (its site, its LinkedIn page, its switchboard and gateway-manager hosts) are
// placeholders until the real ones are set here; README.md lists them.
export const USEFUL_LINKS: readonly UsefulLink[] = [
  {
    title: 'ZELMO',
    description: 'Offisiell nettside for ZELMO Norway.',
    url: 'https://www.zelmo.example/',
    category: 'ZELMO',
    tags: ['nettside', 'ekstern'],
    preset: 'amber',
    favorite: true,
  },
  {
    title: 'LinkedIn',
    description: 'ZELMO sin firmaside på LinkedIn.',
    url: 'https://www.linkedin.com/company/zelmo-example/',
    category: 'ZELMO',
    tags: ['sosialt', 'firma'],
    preset: 'blue',
  },
  {
    title: 'DNV Approval Finder',
    description: 'Søk etter godkjenninger og sertifikater hos DNV.',
    url: 'https://approvalfinder.dnv.com/',
    category: 'Regelverk',
    tags: ['regelverk', 'data'],
    preset: 'green',
  },
  {
    title: 'Lovdata / skip under 24 meter',
    description: 'Forskrift om bygging, utrustning og tilsyn av mindre lasteskip.',
    url: 'https://lovdata.no/dokument/LTI/forskrift/2025-12-16-2652',
    category: 'Maritimt',
    tags: ['regelverk', 'data'],
    preset: 'rose',
  },
  {
    title: 'Unifon Switchboard',
    description: 'Intern telefonveksling for ZELMO.',
    url: 'https://zelmo.unifon.example/switchboard',
    category: 'Intern',
    tags: ['telefon', 'intern'],
    preset: 'blue',
  },
  {
    title: 'Visma',
    description: 'Lønnslipper og reiseregninger',
    url: 'https://app.visma.net/',
    category: 'Intern',
    tags: ['lønn', 'reiseregninger'],
    preset: 'violet',
  },
  {
    title: 'Tidsbanken',
    description: 'Tidsregistrering og fraværshåndtering',
    url: 'https://portal.tidsbanken.net/',
    category: 'Intern',
    tags: ['tid', 'timer', 'fravær'],
    preset: 'orange',
  },
  {
    title: 'Gatemanager for RT100',
    description: 'Hovedside for RT100 gatemanager',
    url: 'https://gatemanager.zelmo.example/admin',
    category: 'Intern',
    tags: ['rt100', 'gatemanager', 'vpn'],
    preset: 'lime',
  },
]

/** "Alle" and the distinct categories in Norwegian order. */
export function linkChips(links: readonly UsefulLink[]): string[] {
  const categories = [...new Set(links.map((link) => link.category))]
  return [ALL_CHIP, ...categories.sort(new Intl.Collator('nb-NO').compare)]
}

/** The links of a chip and search, in table order, split into favourites and the others. */
export function matchingLinks(
  links: readonly UsefulLink[],
  chip: string,
  search: string,
): { favorites: UsefulLink[]; others: UsefulLink[] } {
  const query = plainSearchQuery(search)
  const matches = links.filter(
    (link) =>
      (chip === ALL_CHIP || link.category === chip) &&
      matchesPlainSearch(query, [link.title, link.description, link.url, link.category, ...link.tags]),
  )
  return { favorites: matches.filter((l) => l.favorite), others: matches.filter((l) => !l.favorite) }
}

/** The address's host (with its port) less one leading "www."; the whole text when it is no address. */
export function linkHost(url: string): string {
  try {
    const host = new URL(url).host
    return host.startsWith('www.') ? host.slice(4) : host
  } catch {
    return url
  }
}

export const COPY_MARK_MS = 1600

/** Copies a link to the clipboard and marks it for a moment; offers the text by hand when the clipboard refuses. */
export function useLinkCopy() {
  const copiedUrl = ref('')

  async function copyLink(url: string): Promise<void> {
    try {
      if (!navigator.clipboard) throw new Error('no clipboard')
      await navigator.clipboard.writeText(url)
    } catch {
      window.prompt('Kopier lenken:', url)
      return
    }
    copiedUrl.value = url
    setTimeout(() => {
      if (copiedUrl.value === url) copiedUrl.value = ''
    }, COPY_MARK_MS)
  }

  return { copiedUrl, copyLink }
}
