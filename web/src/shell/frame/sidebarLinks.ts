// The sidebar's navigation and its highlight rule. The links are the route records' sidebar placements (meta.sidebar).
import type { PlacedRoute } from '../routeRecords'

export interface SidebarLink {
  label: string
  to: string
  /** Highlighted while the current path is `to` or begins with this prefix; absent: the router's own rule. */
  prefix?: string
  admin?: boolean
  tickets?: boolean
}

/** The links the route records place in the sidebar, in their order; an alias record adds no second link. */
export function sidebarLinks(routes: readonly PlacedRoute[]): SidebarLink[] {
  const placed = routes.filter((route) => !route.aliasOf && route.meta?.sidebar)
  return placed
    .map((route) => ({ path: route.path, placement: route.meta!.sidebar! }))
    .sort((a, b) => a.placement.order - b.placement.order)
    .map(({ path, placement: { label, to, prefix, admin, tickets } }) => ({
      label,
      to: to ?? path,
      ...(prefix === undefined ? {} : { prefix }),
      ...(admin ? { admin } : {}),
      ...(tickets ? { tickets } : {}),
    }))
}

export function isHighlighted(link: SidebarLink, currentPath: string): boolean {
  if (link.prefix === undefined) return false
  const path = currentPath.toLowerCase()
  return path === link.to || path.startsWith(link.prefix)
}

/** The ticket badge's text: the count, or "99+" above 99. */
export function badgeText(count: number): string {
  return count > 99 ? '99+' : String(count)
}
