// The router's global hooks: sign-in and administrator checks, the document title, the navigation error report.
import type { Pinia } from 'pinia'
import type { RouteLocationNormalized, Router } from 'vue-router'
import { isAdminSession, useAuthStore } from './session/authStore'

export const PRODUCT_NAME = 'ZELMO Intern'

/** "<title> – ZELMO Intern", or the product name alone for a route without a title. */
export function documentTitle(route: RouteLocationNormalized): string {
  const title = route.meta.title
  return typeof title === 'string' ? `${title} – ${PRODUCT_NAME}` : PRODUCT_NAME
}

export function installAuthGuards(router: Router, pinia: Pinia): void {
  router.beforeEach(async (to) => {
    const auth = useAuthStore(pinia)
    if (!auth.initialized) await auth.initialize()
    if (to.meta.requiresAuth && !auth.isAuthenticated) {
      return { name: 'login', query: { redirect: to.fullPath } }
    }
    if ((to.name === 'login' || to.name === 'register') && auth.isAuthenticated) {
      return { name: 'dashboard' }
    }
    if (to.meta.requiresAdmin && !isAdminSession(auth)) {
      return { name: 'dashboard' }
    }
    return true
  })

  router.afterEach((to) => {
    document.title = documentTitle(to)
  })

  router.onError((error) => {
    console.error('[Router] Navigasjonsfeil:', error)
  })
}
