// Failures that escape a page's own handling (a throwing event handler, hook or watcher) go to the console with
// the route they happened on, so a report can name the page.
import type { App } from 'vue'
import type { Router } from 'vue-router'

export function installErrorHandler(app: App, router: Router): void {
  app.config.errorHandler = (error, _instance, info) => {
    const route = router.currentRoute.value
    const where = typeof route.name === 'string' ? route.name : route.fullPath
    console.error(`[App] Uhåndtert feil på «${where}» (${info}):`, error)
  }
}
