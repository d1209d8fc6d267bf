// The release publishing form: expected file names, the checks before anything is sent, and the multipart body.
import { compareVersions, isReleaseVersion } from './versions'
import { APP_KEY } from './versionApi'

export interface ReleaseFields {
  latestVersion: string
  minimumVersion: string
  releaseNotes: string
  publishedAt: string // YYYY-MM-DDTHH:MM, local time
}

export function expectedInstallerName(latestVersion: string): string {
  return `ZELMO Intern_${latestVersion.trim() || 'x.x.x'}_x64-setup.exe`
}

export function expectedSignatureName(latestVersion: string): string {
  return `${expectedInstallerName(latestVersion)}.sig`
}

/** The present local time to the minute, as a date-and-time input holds it. */
export function nowLocalMinute(now = new Date()): string {
  const p = (n: number) => String(n).padStart(2, '0')
  return `${now.getFullYear()}-${p(now.getMonth() + 1)}-${p(now.getDate())}T${p(now.getHours())}:${p(now.getMinutes())}`
}

/** The first failing check's text, or null when the release may be sent. */
export function releaseProblem(fields: ReleaseFields, installer: File | null, signature: File | null): string | null {
  const latest = fields.latestVersion.trim()
  const minimum = fields.minimumVersion.trim()
  if (!latest) return 'Nyeste versjon må fylles ut.'
  if (!isReleaseVersion(latest)) return 'Nyeste versjon må ha format som 1.3.7.'
  if (minimum && !isReleaseVersion(minimum)) return 'Minimumsversjonen må ha format som 1.3.0.'
  if (minimum && compareVersions(minimum, latest) === 1)
    return 'Minimumsversjonen kan ikke være nyere enn nyeste versjon.'
  if (!!installer !== !!signature) return 'Du må velge både installerfilen og den tilhørende signaturfilen.'
  if (installer && installer.name !== expectedInstallerName(latest))
    return `Installerfilen må hete "${expectedInstallerName(latest)}".`
  if (signature && signature.name !== expectedSignatureName(latest))
    return `Signaturfilen må hete "${expectedSignatureName(latest)}".`
  return null
}

export function releaseFormData(fields: ReleaseFields, installer: File | null, signature: File | null): FormData {
  const form = new FormData()
  form.append('app_key', APP_KEY)
  form.append('latest_version', fields.latestVersion.trim())
  form.append('minimum_version', fields.minimumVersion.trim())
  form.append('release_notes', fields.releaseNotes.trim())
  form.append('published_at', fields.publishedAt || nowLocalMinute())
  if (installer && signature) {
    form.append('installer', installer, installer.name)
    form.append('signature', signature, signature.name)
  }
  return form
}
