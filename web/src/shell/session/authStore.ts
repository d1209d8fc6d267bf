// The `auth` store: the bearer token and the sign-in / sign-out actions.
// (Minimal form until the session work lands; the shape is the one the router and workspace rely on.)
import { defineStore } from 'pinia'
import { computed, readonly, ref } from 'vue'

export const useAuthStore = defineStore('auth', () => {
  const token = ref<string | null>(null)
  const initialized = ref(false)
  const loading = ref(false)
  const credentialWarning = ref<string | null>(null)
  const isAuthenticated = computed(() => !!token.value)

  function initialize(): void {
    initialized.value = true
  }

  function logout(): void {
    token.value = null
  }

  return {
    token: readonly(token),
    initialized: readonly(initialized),
    loading: readonly(loading),
    credentialWarning,
    isAuthenticated,
    initialize,
    logout,
  }
})

export type AuthStore = ReturnType<typeof useAuthStore>

/** Administrator rights as the token's claims tell them (steers what the page shows, nothing more). */
export function isAdminSession(_auth: AuthStore): boolean {
  return false
}
