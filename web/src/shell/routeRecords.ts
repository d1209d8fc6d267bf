// What the frame reads of a route record: a record as written (RouteRecordRaw) or as the router keeps it.
import type { RouteMeta } from 'vue-router'

export interface PlacedRoute {
  path: string
  meta?: RouteMeta
  /** Set on the router's record of an alias: the record it repeats. */
  aliasOf?: unknown
}
