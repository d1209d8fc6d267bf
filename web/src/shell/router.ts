import { createRouter, createWebHashHistory, type RouteRecordRaw, type Router } from 'vue-router'
import type { Pinia } from 'pinia'
import { installAuthGuards } from './guards'
import { installVisitTracking } from './tracking/visitTracking'

/** The application's one router: hash history over the document's own path, guards first, visit log after. */
export function createAppRouter(pinia: Pinia, routes: RouteRecordRaw[]): Router {
  const router = createRouter({
    history: createWebHashHistory(),
    routes,
  })
  installAuthGuards(router, pinia)
  installVisitTracking(router)
  return router
}
