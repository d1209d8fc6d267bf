// The `auth` store: the bearer token of the session, its sign-in and sign-out, and the warning about the
// remembered sign-in that the sign-in page sets and the profile page shows.
import { defineStore } from 'pinia'
import { computed, readonly, ref } from 'vue'
import { decodeJwtClaims } from './jwt'
import { requestLogin, type LoginCredentials } from './loginApi'
import { clearAuthToken, loadAuthToken, saveAuthToken } from './tokenStorage'

export const useAuthStore = defineStore('auth', () => {
  const token = ref<string | null>(null)
  const initialized = ref(false)
  const loading = ref(false)
  const credentialWarning = ref('')
  const isAuthenticated = computed(() => token.value !== null)

  /** Loads the stored token once per page load; finishes before it yields, so concurrent callers agree. */
  async function initialize(): Promise<void> {
    if (initialized.value) return
    token.value = loadAuthToken()
    initialized.value = true
  }

  /** Signs in; a failure reaches the caller unchanged and leaves the session as it was. */
  async function login(credentials: LoginCredentials): Promise<void> {
    loading.value = true
    try {
      const { token: issued } = await requestLogin(credentials)
      saveAuthToken(issued)
      token.value = issued
      initialized.value = true
    } finally {
      loading.value = false
    }
  }

  function logout(): void {
    clearAuthToken()
    token.value = null
    credentialWarning.value = ''
  }

  function setCredentialWarning(text: string): void {
    credentialWarning.value = text
  }

  return {
    token: readonly(token),
    initialized: readonly(initialized),
    loading: readonly(loading),
    credentialWarning: readonly(credentialWarning),
    isAuthenticated,
    initialize,
    login,
    logout,
    setCredentialWarning,
  }
})

export type AuthStore = ReturnType<typeof useAuthStore>

function flagGrants(value: unknown): boolean {
  return value === true || value === 1 || value === '1' || value === 'true'
}

function roleGrants(value: unknown): boolean {
  const isAdminRole = (role: unknown) => typeof role === 'string' && role.toLowerCase() === 'admin'
  return Array.isArray(value) ? value.some(isAdminRole) : isAdminRole(value)
}

/** Administrator rights as the token's claims tell them; steers what the page shows, nothing more. */
export function isAdminSession(auth: Pick<AuthStore, 'token'>): boolean {
  const claims = decodeJwtClaims(auth.token)
  if (!claims || typeof claims !== 'object' || Array.isArray(claims)) return false
  const c = claims as Record<string, unknown>
  return (
    flagGrants(c.is_admin) || flagGrants(c.isAdmin) || flagGrants(c.admin) || roleGrants(c.role) || roleGrants(c.roles)
  )
}
