// The remembered sign-in that the host keeps in the desktop's credential store.
import { invoke } from './seam'

export interface LoginCredentials {
  email: string
  password: string
}

/** The remembered pair, or null when none is stored. */
export function loadLoginCredentials(): Promise<LoginCredentials | null> {
  return invoke<LoginCredentials | null>('load_login_credentials')
}

export function saveLoginCredentials(credentials: LoginCredentials): Promise<null> {
  return invoke<null>('save_login_credentials', {
    credentials: { email: credentials.email, password: credentials.password },
  })
}

export function forgetLoginCredentials(): Promise<null> {
  return invoke<null>('forget_login_credentials')
}
