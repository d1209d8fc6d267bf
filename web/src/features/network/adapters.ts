// The network tools panel's rules: favourite adapters, the order of the cards, the IPv4 form's starting values,
// the texts of failures and link states, and the prefix-length help.
import type { NetworkAdapterInfo } from '@/host/network'

export const FAVORITES_KEY = 'zelmo:network:favorite-adapters'

/** The stored favourite ids; only text elements of a stored array count, anything unreadable gives none. */
export function readFavorites(storage: Pick<Storage, 'getItem'> = localStorage): string[] {
  try {
    const value: unknown = JSON.parse(storage.getItem(FAVORITES_KEY) ?? '[]')
    return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : []
  } catch {
    return []
  }
}

/** Stores the favourite ids; false when storage refused the write. */
export function writeFavorites(ids: readonly string[], storage: Pick<Storage, 'setItem'> = localStorage): boolean {
  try {
    storage.setItem(FAVORITES_KEY, JSON.stringify(ids))
    return true
  } catch {
    return false
  }
}

const nameOrder = new Intl.Collator('nb', { numeric: true })

/** The cards to show: hidden adapters only on request; favourites first, then by name (nb, digit runs as numbers), then index. */
export function visibleAdapters(
  adapters: readonly NetworkAdapterInfo[],
  showHidden: boolean,
  favoriteIds: readonly string[],
): NetworkAdapterInfo[] {
  const favorites = new Set(favoriteIds)
  return adapters
    .filter((a) => showHidden || a.hidden === false)
    .sort(
      (a, b) =>
        Number(favorites.has(b.id)) - Number(favorites.has(a.id)) ||
        nameOrder.compare(a.name, b.name) ||
        a.index - b.index,
    )
}

export interface Ipv4Form {
  dhcp: boolean
  ip: string
  prefix: number
  gateway: string
}

/** The IPv4 form's values for an adapter: its first address split at "/", prefix 24 when it has none. */
export function formFor(adapter: NetworkAdapterInfo): Ipv4Form {
  const [ip = '', prefix] = (adapter.addresses[0] ?? '').split('/')
  return {
    dhcp: adapter.dhcp,
    ip,
    prefix: prefix === undefined || prefix === '' ? 24 : Number(prefix),
    gateway: adapter.gateway,
  }
}

export function linkStatusText(adapter: NetworkAdapterInfo): string {
  if (adapter.status === 'Up') return 'Tilkoblet'
  if (adapter.status === 'Disconnected') return 'Frakoblet'
  return adapter.status
}

/** A failure as the panel shows it: the host's text as it stands, an error object as "Name: message". */
export function failureText(error: unknown): string {
  return typeof error === 'string' ? error : String(error)
}

export const OUTDATED_HOST_TEXT =
  'Nettverksfunksjonen må oppdateres. Start appens utviklingskjøring på nytt, eller installer den nybygde versjonen.'

/** Shown for a change that failed without any text of its own, so a failure never looks like nothing happened. */
export const CHANGE_FAILED_TEXT = 'Endringen av nettverkskortet feilet.'

export const FAVORITE_STORE_FAILED_TEXT = 'Favorittene vises først nå, men kunne ikke lagres til neste gang.'

export function portResultText(result: { status: string; durationMs: number }): string {
  if (result.status === 'open') return `Åpen · enheten svarer (${result.durationMs} ms).`
  if (result.status === 'closed') return 'Lukket · forbindelsen ble avvist.'
  return 'Ingen svar innen 3 sekunder. Porten kan være filtrert, eller enheten kan være utilgjengelig.'
}

/** The help table's rows: "/length", the mask, and the usable host addresses with blanks between digit groups. */
export const prefixRows: readonly { prefix: string; mask: string; hosts: string }[] = [
  8, 16, 20, 22, 23, 24, 25, 26, 27, 28, 30,
].map((length) => {
  const mask = length === 0 ? 0 : (0xffffffff << (32 - length)) >>> 0
  const octets = [24, 16, 8, 0].map((shift) => (mask >>> shift) & 0xff)
  const hosts = String(2 ** (32 - length) - 2).replace(/\B(?=(\d{3})+(?!\d))/g, ' ')
  return { prefix: `/${length}`, mask: octets.join('.'), hosts }
})
