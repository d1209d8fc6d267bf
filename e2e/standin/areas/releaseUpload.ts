// The publish request of a release: the multipart form's fields checked the way the service checks them, and the
// version order the update server offers by.
import { HttpError, type StandinRequest } from '../http'
import { parseMultipart } from '../multipart'

export const APP_KEY = 'zelmo-intern'
export const MAX_INSTALLER_BYTES = 64 << 20
const MAX_SIGNATURE_BYTES = 4096
const MAX_NOTES_CHARS = 20_000

export interface Version {
  numbers: [number, number, number]
  preRelease: boolean
}

/** A semantic version ("1.9.0", "1.9.0-rc.1+b7"), or null. */
export function parseVersion(text: string): Version | null {
  const match = /^(\d+)\.(\d+)\.(\d+)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$/.exec(text)
  if (!match) return null
  return { numbers: [Number(match[1]), Number(match[2]), Number(match[3])], preRelease: !!match[4] }
}

/** Whether the release `published` (no pre-release part) is newer than `current`. */
export function isNewer(published: Version, current: Version): boolean {
  for (let i = 0; i < 3; i++) {
    if (published.numbers[i] !== current.numbers[i]) return published.numbers[i] > current.numbers[i]
  }
  return current.preRelease && !published.preRelease
}

const isReleaseVersion = (text: string) => /^\d+\.\d+\.\d+$/.test(text)

export const installerNameFor = (version: string) => `ZELMO Intern_${version}_x64-setup.exe`

/** A publish time as the page sends it (local time, optionally with seconds and a zone); anything else is refused. */
function publishTime(text: string | undefined): string {
  if (!text) return new Date().toISOString()
  const form = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d{1,3})?)?(Z|[+-]\d{2}:\d{2})?$/
  if (!form.test(text) || Number.isNaN(Date.parse(text))) throw new HttpError(400, 'Ugyldig publiseringstidspunkt.')
  return text
}

/** A minisign signature file: an untrusted comment, the signature, a trusted comment and its signature. */
function isMinisignSignature(text: string): boolean {
  const lines = text.split('\n')
  return lines.length >= 4 && lines[0].startsWith('untrusted comment:') && lines[2].startsWith('trusted comment:')
}

export interface ReleaseUpload {
  latestVersion: string
  minimumVersion: string
  releaseNotes: string
  publishedAt: string
  files: { installerName: string; installer: Buffer; signatureName: string; signature: string } | null
}

export async function readReleaseUpload(req: StandinRequest): Promise<ReleaseUpload> {
  const { fields, files } = await parseMultipart(req, {
    fileBytes: MAX_INSTALLER_BYTES,
    fieldBytes: MAX_NOTES_CHARS * 4,
    parts: 16,
  })
  if (fields.get('app_key') !== APP_KEY) throw new HttpError(400, 'Ukjent app-nøkkel.')
  const latestVersion = (fields.get('latest_version') ?? '').trim()
  const minimumVersion = (fields.get('minimum_version') ?? '').trim()
  const releaseNotes = (fields.get('release_notes') ?? '').trim()
  if (!isReleaseVersion(latestVersion)) throw new HttpError(400, 'Nyeste versjon må ha format som 1.3.7.')
  if (minimumVersion && !isReleaseVersion(minimumVersion)) {
    throw new HttpError(400, 'Minimumsversjonen må ha format som 1.3.0.')
  }
  if (minimumVersion && isNewer(parseVersion(minimumVersion)!, parseVersion(latestVersion)!)) {
    throw new HttpError(400, 'Minimumsversjonen kan ikke være nyere enn nyeste versjon.')
  }
  if (releaseNotes.length > MAX_NOTES_CHARS) throw new HttpError(400, 'Versjonsnotatene er for lange.')
  const publishedAt = publishTime(fields.get('published_at')?.trim())

  const installer = files.get('installer')
  const signature = files.get('signature')
  if (!installer !== !signature) {
    throw new HttpError(400, 'Installerfilen og signaturfilen må sendes sammen.')
  }
  if (!installer || !signature) return { latestVersion, minimumVersion, releaseNotes, publishedAt, files: null }

  const installerName = installerNameFor(latestVersion)
  if (installer.filename !== installerName) throw new HttpError(400, `Installerfilen må hete "${installerName}".`)
  if (signature.filename !== `${installerName}.sig`) {
    throw new HttpError(400, `Signaturfilen må hete "${installerName}.sig".`)
  }
  if (installer.data.length === 0) throw new HttpError(400, 'Installerfilen er tom.')
  const signatureText = signature.data.toString('utf8')
  if (signature.data.length > MAX_SIGNATURE_BYTES || !isMinisignSignature(signatureText)) {
    throw new HttpError(400, 'Signaturfilen er ikke en minisign-signatur.')
  }
  return {
    latestVersion,
    minimumVersion,
    releaseNotes,
    publishedAt,
    files: { installerName, installer: installer.data, signatureName: signature.filename, signature: signatureText },
  }
}
