// The page's build settings (Vite variables, listed in the README), each with the stand-in on loopback as its
// default. The page reads them from import.meta.env; the build reads the same variables for the page's content
// policy (build/contentPolicy.ts), so both take the same addresses from here.

/** The variables as the build has them (import.meta.env, or Vite's loadEnv). */
export type BuildEnv = Readonly<Record<string, unknown>>

const variable = (env: BuildEnv, name: string): string | undefined =>
  typeof env[name] === 'string' ? (env[name] as string) : undefined

/** Cuts every "/" at the end of a base setting. */
export function trimTrailingSlashes(value: string): string {
  return value.replace(/\/+$/, '')
}

/** The service's three base addresses; a setting left blank stays blank (the calls then say which one it is). */
export function serviceBases(env: BuildEnv) {
  const base = (name: string, fallback: string) => trimTrailingSlashes(variable(env, name) ?? fallback)
  return {
    auth: base('VITE_AUTH_API_BASE', 'http://127.0.0.1:18502/api'),
    v3: base('VITE_API_BASE_V3', 'http://127.0.0.1:18500/api/v3'),
    v1: base('VITE_API_BASE_V1', 'http://127.0.0.1:18500/api/v1'),
  }
}

/** The maps' tile layers as Leaflet URL templates; a blank setting takes the default. */
export function tileTemplates(env: BuildEnv) {
  const template = (name: string, fallback: string) => variable(env, name)?.trim() || fallback
  return {
    street: template('VITE_MAP_STREET_TILES', 'http://127.0.0.1:18500/tiles/street/{z}/{x}/{y}.png'),
    dark: template('VITE_MAP_DARK_TILES', 'http://127.0.0.1:18500/tiles/dark/{z}/{x}/{y}.png'),
    satellite: template('VITE_MAP_SATELLITE_TILES', 'http://127.0.0.1:18500/tiles/satellite/{z}/{x}/{y}.png'),
  }
}
