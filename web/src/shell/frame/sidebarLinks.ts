// The sidebar's navigation and its highlight rule.
export interface SidebarLink {
  label: string
  to: string
  /** Highlighted while the current path is `to` or begins with this prefix; absent: the router's own rule. */
  prefix?: string
  admin?: boolean
  tickets?: boolean
}

export const sidebarLinks: readonly SidebarLink[] = [
  { label: 'Hjem', to: '/hjem', prefix: '/hjem' },
  { label: 'Søk', to: '/sok', prefix: '/sok/' },
  { label: 'Kart', to: '/kart', prefix: '/kart/' },
  { label: 'Dokumenter', to: '/dokumenter', prefix: '/dokumenter/' },
  { label: 'Service og elektro', to: '/service', prefix: '/service/' },
  { label: 'Tickets', to: '/support', prefix: '/support/', tickets: true },
  { label: 'Verktøy', to: '/tools', prefix: '/tools/' },
  { label: 'Admin', to: '/admin', prefix: '/admin/', admin: true },
  { label: 'Min profil', to: '/profil' },
]

export function isHighlighted(link: SidebarLink, currentPath: string): boolean {
  if (link.prefix === undefined) return false
  const path = currentPath.toLowerCase()
  return path === link.to || path.startsWith(link.prefix)
}

/** The ticket badge's text: the count, or "99+" above 99. */
export function badgeText(count: number): string {
  return count > 99 ? '99+' : String(count)
}
