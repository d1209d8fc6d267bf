// The fetch directives of the page's content security policy, written by the build from the same settings the page
// reads. The program adds them to the policy it sends with every HTML file, beside its script rules.
import { type BuildEnv, serviceBases, tileTemplates } from '../src/lib/buildSettings'

/** Where the build writes the directives in its output folder; the program reads them from there, never serves it. */
export const CONTENT_POLICY_FILE = '.content-policy'

/** The origin of an address, or of a Leaflet template whose host holds "{s}" (any subdomain then); null for none. */
export function policySource(address: string): string | null {
  const match = /^(https?):\/\/([^/?#]+)/i.exec(address.trim())
  if (!match) return null
  const host = match[2]!.toLowerCase().replace(/^\{s\}\./, '*.')
  if (!/^(\*\.)?[a-z0-9.:[\]-]+$/.test(host)) return null
  return `${match[1]!.toLowerCase()}://${host}`
}

const sources = (addresses: readonly string[]) =>
  [...new Set(addresses.map(policySource).filter((source): source is string => source !== null))].join(' ')

/**
 * Everything from the program itself; pictures also from the service, the map tiles, data: and blob: addresses (the
 * service's pictures as held by the page); requests to the service, to the page's own blob: and data: addresses, and
 * to the program's local WebSockets (serve mode's seam and the VNC bridge, on loopback ports chosen at run time); workers and frames of the program's own
 * files or blob: addresses (the 3D viewer's and thumbnails' workers, the PDF preview); inline styles (Vue's and the
 * Word preview's).
 */
export function fetchDirectives(env: BuildEnv): string {
  const bases = serviceBases(env)
  const tiles = tileTemplates(env)
  const service = sources([bases.auth, bases.v3, bases.v1])
  const pictures = sources([bases.auth, bases.v3, bases.v1, tiles.street, tiles.dark, tiles.satellite])
  const spaced = (list: string) => (list ? ` ${list}` : '')
  return [
    "default-src 'self'",
    `img-src 'self' data: blob:${spaced(pictures)}`,
    `connect-src 'self' blob: data:${spaced(service)} ws://127.0.0.1:*`,
    "worker-src 'self' blob:",
    "frame-src 'self' blob:",
    "style-src 'self' 'unsafe-inline'",
    "font-src 'self' data:",
  ].join('; ')
}
