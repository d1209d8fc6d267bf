// The page's side of the remembered sign-in that the host keeps. Outside the desktop shell there is none: the
// load gives none at once and the other two do nothing, without calling the host.
import { invoke, isDesktopShell } from '@/host/seam'
import type { LoginCredentials } from './loginApi'

/** Decided once, when the page loads. */
export const inDesktopShell = isDesktopShell()

export async function loadRememberedLogin(): Promise<LoginCredentials | null> {
  if (!inDesktopShell) return null
  return (await invoke<LoginCredentials | null>('load_login_credentials')) ?? null
}

export async function saveRememberedLogin(credentials: LoginCredentials): Promise<void> {
  if (!inDesktopShell) return
  await invoke('save_login_credentials', {
    credentials: { email: credentials.email, password: credentials.password },
  })
}

export async function forgetRememberedLogin(): Promise<void> {
  if (!inDesktopShell) return
  await invoke('forget_login_credentials')
}
