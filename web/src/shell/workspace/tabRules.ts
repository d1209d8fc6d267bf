// Tab identity and default titles of workspace tabs, decided from a resolved route location.
import type { RouteLocationNormalized } from 'vue-router'

export const TITLE_MAX_LENGTH = 160
export const HOME_TAB_ID = 'home'

export const workspaceTabTitles: Readonly<Record<string, string>> = {
  dashboard: 'Hjem',
  'dashboard-h': 'Hjem',
  search: 'Skipssøk',
  support: 'Tickets',
  'support-ticket-create': 'Ny ticket',
  ticket: 'Ticket',
  map: 'Kart',
  'tools-menu': 'Verktøy',
  'network-scanner': 'Nettverksskanner',
  'winch-load-calculator': 'Vinsjberegning',
  'ship-super-editor': 'Rediger fartøy',
  'admin-users': 'Brukere',
  'admin-updates': 'Oppdateringer',
  'admin-sdir-new-ships': 'Nye fartøy',
  'documents-hr': 'HR',
  'documents-links': 'Nyttige lenker',
  'zelmo-products': 'ZELMO-produkter',
  'zelmo-products-thruster-mekanisk': 'Thrustere',
  'zelmo-products-thruster-elektro': 'Thruster styresystem',
  'zelmo-products-steering-gear': 'Styremaskin',
  'zelmo-products-winch': 'Vinsjer',
  'zelmo-products-winch-hl60-ventilblokk': 'HL60 ventilblokk',
  'service-plc': 'PLS',
  'service-plc-rt100': 'RT100',
  'service-plc-io-overview': 'I/O-oversikt',
  'service-omron-plc-data-types': 'Datatyper',
  'service-zq': 'ZQ-bokser',
  'service-joystick-hendler': 'Joystick og hendler',
  'service-joystick-hendler-fargekoder': 'Fargekoder',
  'service-joystick-hendler-joystick-bytteguide': 'Bytte joystick',
  'service-gps': 'GPS',
  'service-indikatorer-sensorer': 'Sensorer og indikatorer',
  'service-leksikon': 'Leksikon',
}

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
  const ticketId = paramText(location, 'ticketId')
  if (ticketId) return `T-${ticketId}`
  const name = typeof location.name === 'string' ? location.name : ''
  if (name === 'ship') return `Fartøy ${paramText(location, 'shipid') || paramText(location, 'shipId')}`
  if (Object.hasOwn(workspaceTabTitles, name)) return workspaceTabTitles[name]!
  if (typeof location.meta.title === 'string' && location.meta.title) return location.meta.title
  return 'Side'
}
