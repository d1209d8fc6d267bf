// Base addresses of the company's service. They are build settings (Vite env variables); without one the page
// talks to the local stand-in service on loopback that `scripts/run` and the end-to-end tests start.
import { serviceBases } from '@/lib/buildSettings'

export { trimTrailingSlashes } from '@/lib/buildSettings'

const bases = serviceBases(import.meta.env)

export const AUTH_API_BASE = bases.auth
export const API_BASE_V3 = bases.v3
export const API_BASE_V1 = bases.v1

/** Gives the base, or fails with a text naming the setting when a build left it blank. */
export function requireBase(base: string, name: string): string {
  if (!base.trim()) throw new Error(`Adressen til tjenesten mangler: byggeinnstillingen ${name} er tom.`)
  return base
}

function originOf(address: string): string | null {
  try {
    return new URL(address).origin
  } catch {
    return null
  }
}

const serviceOrigins = new Set(
  [AUTH_API_BASE, API_BASE_V3, API_BASE_V1].map(originOf).filter((o): o is string => !!o && o !== 'null'),
)

/** True when the address (absolute, or relative to the page) points at one of the service's own origins. */
export function isServiceAddress(address: string | URL): boolean {
  try {
    return serviceOrigins.has(new URL(address, window.location.href).origin)
  } catch {
    return false
  }
}
