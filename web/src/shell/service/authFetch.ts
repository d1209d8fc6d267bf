// The page's one road to the company's service for every call but sign-in: adds the bearer token, asks for JSON
// unless the caller asked for something else, and ends the session when the service refuses the token.
import { useAuthStore } from '../session/authStore'
import { isServiceAddress } from './baseUrls'
import { readErrorMessage } from './envelope'
import { reachService } from './reachability'
import { fetchWithReplyTimeout } from './replyTimeout'

export const NOT_SIGNED_IN_MESSAGE = 'Du er ikke innlogget.'
export const SESSION_ENDED_MESSAGE = 'Innloggingen er utløpt. Logg inn på nytt.'

/** Sends the page to sign-in, remembering where it was; works from code outside any page. */
export function redirectToLogin(): void {
  const path = window.location.hash.replace(/^#/, '') || '/'
  if (path.startsWith('/login')) return
  window.location.hash = '/login?redirect=' + encodeURIComponent(path)
}

export async function authFetch(address: string | URL, options: RequestInit = {}): Promise<Response> {
  const auth = useAuthStore()
  if (!auth.initialized) await auth.initialize()
  const token = auth.token
  if (!token) {
    console.log('ingen token funnet, redirecter til login')
    redirectToLogin()
    throw new Error(NOT_SIGNED_IN_MESSAGE)
  }

  const headers = new Headers(options.headers)
  if (!headers.has('Accept')) headers.set('Accept', 'application/json')
  // The token is the user's session: it goes to the service's own origins and nowhere else.
  if (isServiceAddress(address)) headers.set('Authorization', `Bearer ${token}`)

  const reply = await reachService(fetchWithReplyTimeout(address, { ...options, headers }))
  if (reply.status === 401 || reply.status === 403) {
    auth.logout()
    redirectToLogin()
    throw new Error(SESSION_ENDED_MESSAGE)
  }
  if (!reply.ok) {
    throw new Error(await readErrorMessage(reply, `Serveren svarte med HTTP ${reply.status}.`))
  }
  return reply
}
