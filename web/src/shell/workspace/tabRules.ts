// Tab identity and default titles of workspace tabs, decided from a resolved route location. A page's default title
// is its route record's tab title (meta.tabTitle), else its document title.
import type { RouteLocationNormalized } from 'vue-router'

export const TITLE_MAX_LENGTH = 160
export const HOME_TAB_ID = 'home'

type Location = Pick<RouteLocationNormalized, 'name' | 'path' | 'params' | 'meta'>

function paramText(location: Location, name: string): string {
  const value = location.params[name]
  if (Array.isArray(value)) return value.join('/')
  return typeof value === 'string' ? value : ''
}

export function cutTitle(title: string): string {
  return title.slice(0, TITLE_MAX_LENGTH)
}

/** One ticket is one tab; both dashboard paths are one tab; otherwise route name plus sorted parameters. */
export function workspaceTabId(location: Location): string {
  const ticketId = paramText(location, 'ticketId')
  if (ticketId) return `ticket:${ticketId}`
  if (location.name === 'dashboard' || location.name === 'dashboard-h') return HOME_TAB_ID
  const pairs = Object.entries(location.params)
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([name, value]) => [name, value])
  const name = typeof location.name === 'string' ? location.name : location.path
  return `${name}:${JSON.stringify(pairs)}`
}

export function defaultTabTitle(location: Location): string {
  const tabTitle = location.meta.tabTitle
  if (typeof tabTitle === 'function') return tabTitle((name) => paramText(location, name))
  if (typeof tabTitle === 'string') return tabTitle
  if (typeof location.meta.title === 'string' && location.meta.title) return location.meta.title
  return 'Side'
}
