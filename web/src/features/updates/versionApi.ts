// The version endpoint and the client report on the company's service.
import { authFetch } from '@/shell/service/authFetch'
import { API_BASE_V3 } from '@/shell/service/baseUrls'

export const APP_KEY = 'zelmo-intern'

export interface AppVersionRecord {
  latest_version?: string
  minimum_version?: string
  published_at?: string
  updated_at?: string
  installer_filename?: string
  signature_filename?: string
  file_size_bytes?: number
  release_notes?: string
}

export interface VersionReply {
  success?: boolean
  message?: string
  isAdmin?: boolean
  data?: AppVersionRecord
}

export const latestVersionUrl = () => `${API_BASE_V3}/app/version/latest?app_key=${encodeURIComponent(APP_KEY)}`

/** The version reply; fails with the reply's message or `fallback` unless `success` is true and `data` is there. */
export async function fetchVersionReply(fallback: string): Promise<VersionReply & { data: AppVersionRecord }> {
  const response = await authFetch(latestVersionUrl())
  const reply = (await response.json()) as VersionReply
  if (reply?.success !== true || reply.data == null) throw new Error(reply?.message || fallback)
  return reply as VersionReply & { data: AppVersionRecord }
}

export async function postClientReport(installedVersion: string): Promise<void> {
  await authFetch(`${API_BASE_V3}/app/clients/report`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ app_key: APP_KEY, installed_version: installedVersion, platform: navigator.platform }),
  })
}
