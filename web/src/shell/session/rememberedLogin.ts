// The page's side of the remembered sign-in that the host keeps. Outside the desktop shell there is none: the
// load gives none at once and the other two do nothing, without calling the host.
import { forgetLoginCredentials, loadLoginCredentials, saveLoginCredentials } from '@/host/credentials'
import { isDesktopShell } from '@/host/seam'
import type { LoginCredentials } from './loginApi'

/** Decided once, when the page loads. */
export const inDesktopShell = isDesktopShell()

export async function loadRememberedLogin(): Promise<LoginCredentials | null> {
  if (!inDesktopShell) return null
  return (await loadLoginCredentials()) ?? null
}

export async function saveRememberedLogin(credentials: LoginCredentials): Promise<void> {
  if (!inDesktopShell) return
  await saveLoginCredentials(credentials)
}

export async function forgetRememberedLogin(): Promise<void> {
  if (!inDesktopShell) return
  await forgetLoginCredentials()
}
