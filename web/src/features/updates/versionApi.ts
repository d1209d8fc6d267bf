// The version endpoint and the client report on the company's service.
import { authFetch } from '@/shell/service/authFetch'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { usableMessage } from '@/shell/service/envelope'
import { serviceEnvelope, type ServiceJsonOptions } from '@/shell/service/serviceJson'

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

type VersionRecordReply = VersionReply & { data: AppVersionRecord }

async function versionRecordReply(
  address: string,
  fallback: string,
  options?: ServiceJsonOptions,
): Promise<VersionRecordReply> {
  const reply = await serviceEnvelope<AppVersionRecord | null>(address, fallback, options)
  // A record of null is no record: the callers read its fields.
  if (reply.data === null) throw new Error(usableMessage(reply) ?? fallback)
  return reply as VersionRecordReply
}

/** The version reply; fails with the reply's message or `fallback` unless `success` is true and `data` is there. */
export function fetchVersionReply(fallback: string): Promise<VersionRecordReply> {
  return versionRecordReply(latestVersionUrl(), fallback)
}

/** Publishes a release (its form, optionally with the installer and its signature); gives the new record. */
export async function publishReleaseRecord(form: FormData, fallback: string): Promise<AppVersionRecord> {
  return (await versionRecordReply(`${API_BASE_V3}/app/version`, fallback, { method: 'PUT', body: form })).data
}

export async function postClientReport(installedVersion: string): Promise<void> {
  await authFetch(`${API_BASE_V3}/app/clients/report`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ app_key: APP_KEY, installed_version: installedVersion, platform: navigator.platform }),
  })
}
