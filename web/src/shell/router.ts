import { createRouter, createWebHashHistory, type Router } from 'vue-router'
import type { Pinia } from 'pinia'

export function createAppRouter(_pinia: Pinia): Router {
  const router = createRouter({
    history: createWebHashHistory(),
    routes: [{ path: '/', name: 'home', component: () => import('./StartPage.vue'), meta: { title: 'Start' } }],
  })
  router.onError((error) => console.error('[Router] Navigasjonsfeil:', error))
  router.afterEach((to) => {
    const title = to.meta.title as string | undefined
    document.title = title ? `${title} – ZELMO Intern` : 'ZELMO Intern'
  })
  return router
}
