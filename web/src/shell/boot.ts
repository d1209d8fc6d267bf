import { createApp, type Component } from 'vue'
import { createPinia, type Pinia } from 'pinia'
import type { Router } from 'vue-router'
import { installErrorHandler } from './errorHandler'

export const STARTUP_FADE_MS = 250

/** Fades the start-up screen out, then removes it. */
export function hideStartupScreen(): void {
  const screen = document.getElementById('startup-screen')
  if (!screen) {
    document.body.style.overflow = ''
    return
  }
  screen.classList.add('is-hidden')
  window.setTimeout(() => {
    screen.remove()
    document.body.style.overflow = ''
  }, STARTUP_FADE_MS)
}

/** Leaves the start-up screen up with the failure text. */
export function showBootFailure(error: unknown): void {
  console.error('[App] Kunne ikke starte programmet:', error)
  const description = document.querySelector('.startup-description')
  if (description) description.textContent = 'Programmet kunne ikke startes.'
  document.getElementById('startup-screen')?.classList.add('has-error')
}

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()))
}

export async function bootApp(root: Component, createAppRouter: (pinia: Pinia) => Router): Promise<void> {
  const app = createApp(root)
  const pinia = createPinia()
  const router = createAppRouter(pinia)
  app.use(pinia)
  app.use(router)
  installErrorHandler(app, router)
  await router.isReady()
  app.mount('#app')
  await nextFrame()
  await nextFrame()
  hideStartupScreen()
}
