// Releases of the program: the version record that every client reads and administrators publish (with the
// installer and its signature), the installed versions that clients report, and, on the HTTPS listener, the
// update endpoint the program's updater asks and the installer download.
import { HttpError, objectBody, ok, type Reply } from '../http'
import type { AreaFactory } from '../area'
import type { UserStore } from '../users'
import { APP_KEY, isNewer, MAX_INSTALLER_BYTES, parseVersion, readReleaseUpload } from './releaseUpload'

/** The one kind of installer the service holds: the Linux program file for x86_64. */
export const INSTALLER_PLATFORM = 'linux-x86_64'
const MAX_REPORTS = 1000
const MAX_REPORT_TEXT = 200

export interface AppVersionRecord {
  latest_version: string
  minimum_version: string
  published_at: string
  updated_at: string
  installer_filename?: string
  signature_filename?: string
  file_size_bytes?: number
  release_notes: string
}

/** The files of the last release published with files, and that release's version, notes and time. */
interface ReleaseFiles {
  version: string
  notes: string
  publishedAt: string
  installerName: string
  installer: Buffer
  signatureName: string
  signature: string
}

export interface ClientReport {
  userId: number
  userEmail: string
  app_key: string
  installed_version: string
  platform: string
  reportedAt: string
}

const sampleRecord = (): AppVersionRecord => ({
  latest_version: '1.8.0',
  minimum_version: '',
  published_at: '2026-11-02T09:30',
  updated_at: '2026-11-02T09:30:00.000Z',
  release_notes: 'Første versjon av ZELMO Intern for Linux.',
})

/** RFC 3339 in UTC to the second, from a publish time (local time when it carries no zone). */
const rfc3339 = (time: string) => new Date(time).toISOString().replace(/\.\d{3}Z$/, 'Z')

function reportText(value: unknown, field: string, allowEmpty: boolean): string {
  if (typeof value !== 'string' || value.length > MAX_REPORT_TEXT || (!allowEmpty && !value.trim())) {
    throw new HttpError(400, `Ugyldig felt: ${field}.`)
  }
  return value
}

const reportsByStore = new WeakMap<UserStore, ClientReport[]>()

/** The client reports of the stand-in that holds these users, oldest first (the user administration reads them). */
export const clientReportsOf = (users: UserStore): readonly ClientReport[] => reportsByStore.get(users) ?? []

export const appVersionArea: AreaFactory = ({ users, updateOrigin }) => {
  let record = sampleRecord()
  let files: ReleaseFiles | null = null
  const reports: ClientReport[] = []
  reportsByStore.set(users, reports)

  const installerPath = (f: ReleaseFiles) =>
    `/api/v3/app/releases/${encodeURIComponent(f.version)}/${encodeURIComponent(f.installerName)}`

  function updateReply(target: string, arch: string, currentText: string): Reply {
    const current = parseVersion(currentText)
    if (!current) throw new HttpError(400, 'Ugyldig versjon.')
    if (!files || `${target}-${arch}` !== INSTALLER_PLATFORM || !isNewer(parseVersion(files.version)!, current)) {
      return { status: 204 }
    }
    return {
      status: 200,
      body: {
        version: files.version,
        notes: files.notes,
        pub_date: rfc3339(files.publishedAt),
        platforms: {
          [INSTALLER_PLATFORM]: {
            url: `${updateOrigin()}${installerPath(files)}`,
            signature: Buffer.from(files.signature, 'utf8').toString('base64'),
          },
        },
      },
    }
  }

  return {
    name: 'app-version',
    install({ api, update }) {
      api.get('/api/v3/app/version/latest', (req) => {
        const user = users.authenticate(req)
        const appKey = req.query.get('app_key')
        if (!appKey) throw new HttpError(400, 'app_key må oppgis.')
        if (appKey !== APP_KEY) throw new HttpError(404, 'Fant ingen versjon for app-nøkkelen.')
        return ok(record, { isAdmin: user.admin })
      })

      api.post('/api/v3/app/clients/report', (req) => {
        const user = users.authenticate(req)
        const body = objectBody(req)
        if (body.app_key !== APP_KEY) throw new HttpError(400, 'Ukjent app-nøkkel.')
        reports.push({
          userId: user.id,
          userEmail: user.email,
          app_key: APP_KEY,
          installed_version: reportText(body.installed_version, 'installed_version', false),
          platform: reportText(body.platform, 'platform', true),
          reportedAt: new Date().toISOString(),
        })
        if (reports.length > MAX_REPORTS) reports.shift()
        return ok()
      })

      api.put(
        '/api/v3/app/version',
        async (req) => {
          users.requireAdmin(req)
          const upload = await readReleaseUpload(req)
          const now = new Date().toISOString()
          if (upload.files) {
            files = {
              version: upload.latestVersion,
              notes: upload.releaseNotes,
              publishedAt: upload.publishedAt,
              ...upload.files,
            }
          }
          record = {
            latest_version: upload.latestVersion,
            minimum_version: upload.minimumVersion,
            published_at: upload.publishedAt,
            updated_at: now,
            release_notes: upload.releaseNotes,
            // A publish without files keeps the files of the last release that had them.
            ...(files && {
              installer_filename: files.installerName,
              signature_filename: files.signatureName,
              file_size_bytes: files.installer.length,
            }),
          }
          return ok(record)
        },
        { maxBodyBytes: MAX_INSTALLER_BYTES + (1 << 20) },
      )

      update.get('/api/v3/app/update/vendra/:target/:arch/:current_version', (req) =>
        updateReply(req.params.target, req.params.arch, req.params.current_version),
      )

      update.get('/api/v3/app/releases/:version/:filename', (req) => {
        if (!files || req.params.version !== files.version || req.params.filename !== files.installerName) {
          throw new HttpError(404, 'Fant ikke filen.')
        }
        return {
          status: 200,
          body: files.installer,
          headers: { 'Content-Type': 'application/octet-stream', 'Content-Length': String(files.installer.length) },
        }
      })
    },
    reset() {
      record = sampleRecord()
      files = null
      reports.length = 0
    },
    snapshot: () => ({
      record,
      files: files && {
        version: files.version,
        installerName: files.installerName,
        installerBytes: files.installer.length,
        signatureName: files.signatureName,
      },
      reports,
    }),
  }
}
