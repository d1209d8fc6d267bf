// What an area of the stand-in (one group of endpoints) gets and gives. Each area lives in a file of its own
// under areas/ and is listed once in areas/index.ts.
import type { StandinRequest } from './http'
import type { Router } from './router'
import type { UserStore } from './users'

export interface StandinContext {
  users: UserStore
  /** The HTTPS update listener's origin ("https://127.0.0.1:18443") once it listens; empty without one. */
  updateOrigin: () => string
  /** The test endpoints' secret check; null when the stand-in runs without test endpoints. */
  testGuard: ((req: StandinRequest) => void) | null
}

export interface StandinRoutes {
  /** The sign-in service (AUTH_API_BASE's port); paths start with "/api". */
  auth: Router
  /** The main service (API_BASE_V3's and API_BASE_V1's port); paths start with "/api/v3" or "/api/v1". */
  api: Router
  /** The update server, HTTPS only (the program's updater speaks nothing else); paths start with "/api/v3". */
  update: Router
}

export interface StandinArea {
  name: string
  install(routes: StandinRoutes): void
  /** Back to the state right after start (sample data included). */
  reset?(): void
  /** What the test endpoint "/__test/state" shows of this area. */
  snapshot?(): unknown
  /** The area's own test controls under "/__test/"; each handler calls `guard` first. */
  installTestControl?(api: Router, guard: (req: StandinRequest) => void): void
}

export type AreaFactory = (context: StandinContext) => StandinArea
