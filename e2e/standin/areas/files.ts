// The document library: the list of files ("/files", with the user's upload right beside it), each file's bytes
// and, for some, a PDF rendition, and uploads by administrators. The sample files are made by the web project's
// generators (web/generators/sampleDocuments.mjs) the first time they are needed. ZELMO_STANDIN_FILES=N (the
// command line's --files N) adds N plain rows and a 200-page Word document, for benchmarks.
// Test controls, per user: the shape of the list reply, a failing or slow list, a slow file.
import {
  handbookDocx,
  hostileDocx,
  longDocx,
  SAMPLE_TEXTS,
  samplePdf,
  sampleXlsx,
  sampleZip,
} from '../../../web/generators/sampleDocuments.mjs'
import { HttpError, objectBody, ok, type Reply, type StandinRequest } from '../http'
import { parseMultipart } from '../multipart'
import type { AreaFactory } from '../area'

export const UPLOAD_EXTENSIONS = ['pdf', 'txt', 'md', 'log', 'doc', 'docx', 'xls', 'xlsx', 'csv', 'zip']
export const CATEGORIES = ['Dokumenter', 'Regneark', 'PDF', 'Tekst', 'Annet']
const MAX_UPLOAD_BYTES = 25 << 20
export const MISSING_FILE_MESSAGE = 'Filen finnes ikke lenger på serveren.'

const MIME: Record<string, string> = {
  pdf: 'application/pdf',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  doc: 'application/msword',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  xls: 'application/vnd.ms-excel',
  csv: 'text/csv; charset=utf-8',
  txt: 'text/plain; charset=utf-8',
  md: 'text/markdown; charset=utf-8',
  log: 'text/plain; charset=utf-8',
  zip: 'application/zip',
}

export interface StoredFile {
  id: number
  name: string
  original_name: string
  description: string
  extension: string
  category: string
  uploaded_by_name: string
  created_at: string
  updated_at: string
  /** The bytes; null for a file whose bytes are gone (its download answers 404). */
  bytes: Buffer | null
  /** The PDF rendition, for files that have one. */
  rendition: Buffer | null
}

/** Per-user behaviour of the list and the files, set by tests. */
interface Behaviour {
  /** "array" (the default): data is the list; "files": data is {files}; "broken": data is neither. */
  listShape?: 'array' | 'files' | 'broken'
  /** The list answers this status with this message. */
  listFailure?: { status: number; message: string }
  /** The list answers after this many milliseconds. */
  listDelayMs?: number
  /** Files whose bytes (and rendition) answer only after this many milliseconds, by id. */
  slowFiles?: Record<string, number>
  /** This many more text files at the end of the list, without bytes (a long list for this user alone). */
  moreRows?: number
}

const MORE_ROWS_FROM = 1_000_000

function moreRows(count: number) {
  return Array.from({ length: count }, (_, i) => ({
    id: MORE_ROWS_FROM + i + 1,
    name: `Loggfil ${i + 1}`,
    original_name: `logg-${i + 1}.txt`,
    description:
      i % 4 === 0 ? `Driftslogg nummer ${i + 1} fra fartøyet, med en lengre beskrivelse over to linjer.` : '',
    extension: 'txt',
    category: 'Tekst',
    uploaded_by_name: 'Kari Admin',
    created_at: day(i),
    updated_at: '',
    size_bytes: 0,
    download_url: `files/${MORE_ROWS_FROM + i + 1}/download`,
    preview_url: '',
  }))
}

const buffer = (bytes: Uint8Array | string) => Buffer.from(bytes)
const day = (n: number) => new Date(Date.UTC(2026, 2, 5 - n, 9, 30)).toISOString()

async function sampleFiles(extraRows: number): Promise<StoredFile[]> {
  const [handbook, hostile, security, contract, xlsx, zip] = await Promise.all([
    handbookDocx(),
    hostileDocx(),
    samplePdf(['Sikkerhetsrutiner', 'Side 2: Verneutstyr']),
    samplePdf(['Ansettelsesavtale (PDF-versjon)'], [0.15, 0.39, 0.92]),
    sampleXlsx(),
    sampleZip(),
  ])
  const rows: Array<
    Omit<StoredFile, 'id' | 'created_at' | 'updated_at' | 'uploaded_by_name' | 'rendition'> & Partial<StoredFile>
  > = [
    {
      name: 'Personalhåndbok',
      original_name: 'Personalhåndbok 2026.docx',
      description: 'Rutiner, ferie og fravær for alle ansatte.',
      extension: 'docx',
      category: 'Dokumenter',
      bytes: buffer(handbook),
    },
    {
      name: 'Sikkerhetsrutiner',
      original_name: 'sikkerhetsrutiner.pdf',
      description: 'Verneutstyr og rutiner i verkstedet.',
      extension: '.PDF',
      category: 'PDF',
      bytes: buffer(security),
    },
    {
      name: 'Rutiner for verkstedet',
      original_name: 'rutiner.txt',
      description: '',
      extension: 'txt',
      category: 'Tekst',
      bytes: buffer(SAMPLE_TEXTS['rutiner.txt']),
    },
    {
      name: 'Oppstart',
      original_name: '',
      description: 'For nyansatte.',
      extension: 'md',
      category: 'Tekst',
      bytes: buffer(SAMPLE_TEXTS['readme.md']),
    },
    {
      name: 'Serverlogg',
      original_name: 'server.log',
      description: '',
      extension: 'log',
      category: 'Tekst',
      bytes: buffer(SAMPLE_TEXTS['server.log']),
    },
    {
      name: 'Timeliste',
      original_name: 'timer.csv',
      description: 'Eksport fra timesystemet.',
      extension: 'CSV',
      category: 'Regneark',
      bytes: buffer(SAMPLE_TEXTS['timer.csv']),
    },
    {
      name: 'Timeregistrering',
      original_name: 'timeregistrering.xlsx',
      description: '',
      extension: 'xlsx',
      category: 'Regneark',
      bytes: buffer(xlsx),
    },
    {
      name: 'Maler',
      original_name: 'maler.zip',
      description: 'Rapportmaler.',
      extension: 'zip',
      category: 'Annet',
      bytes: buffer(zip),
    },
    {
      name: 'Ansettelsesavtale',
      original_name: 'ansettelsesavtale.doc',
      description: 'Mal for ansettelsesavtale.',
      extension: 'doc',
      category: 'Dokumenter',
      // An old Word file: the service offers a PDF rendition of it.
      bytes: buffer('Ikke et ekte Word-dokument, bare eksempelbytes.'),
      rendition: buffer(contract),
    },
    {
      name: 'Skjema med feller',
      original_name: 'skjema.docx',
      description: 'Et dokument med eksterne bilder, skript-lenker og skjemafelt.',
      extension: 'docx',
      category: 'Dokumenter',
      bytes: buffer(hostile),
    },
    {
      name: 'Utgått rutine',
      original_name: 'utgaatt.pdf',
      description: 'Filen er fjernet fra lagringen.',
      extension: 'pdf',
      category: 'PDF',
      bytes: null,
    },
  ]
  if (extraRows > 0) {
    rows.push({
      name: 'Vedlikeholdsmanual (200 sider)',
      original_name: 'vedlikeholdsmanual.docx',
      description: 'Stort dokument for ytelsesmåling.',
      extension: 'docx',
      category: 'Dokumenter',
      bytes: buffer(await longDocx(200)),
    })
    for (let n = 1; n <= extraRows; n++) {
      rows.push({
        name: `Rapport ${n}`,
        original_name: `rapport-${n}.txt`,
        description: `Ukesrapport nummer ${n} fra verkstedet.`,
        extension: 'txt',
        category: 'Tekst',
        bytes: buffer(`Rapport ${n}: alt i orden, æøå.\n`),
      })
    }
  }
  return rows.map((row, i) => ({
    id: i + 1,
    uploaded_by_name: 'Kari Admin',
    created_at: day(i),
    updated_at: i % 3 === 0 ? '' : day(i - 1),
    rendition: null,
    ...row,
  }))
}

/** What the list shows of a stored file: the record with its addresses, relative to the V3 base. */
function listed(file: StoredFile) {
  const { bytes, rendition, ...record } = file
  return {
    ...record,
    size_bytes: bytes?.length ?? 0,
    // Both forms of a relative address occur: with and without the leading slash.
    download_url: file.id % 2 === 0 ? `/files/${file.id}/download` : `files/${file.id}/download`,
    preview_url: rendition ? `files/${file.id}/preview` : '',
  }
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

export const filesArea: AreaFactory = ({ users }) => {
  const extraRows = Number(process.env.ZELMO_STANDIN_FILES ?? 0) || 0
  let library: Promise<StoredFile[]> | null = null
  let behaviour = new Map<number, Behaviour>()
  let uploads: Array<{ by: string; name: string; category: string; original_name: string }> = []
  /** Every request for a file's bytes: the file, what was asked for and the Accept header. */
  let fetches: Array<{ id: number; what: 'download' | 'preview'; accept: string; by: string }> = []

  const files = () => (library ??= sampleFiles(extraRows))

  async function fileBytes(req: StandinRequest, what: 'download' | 'preview'): Promise<Reply> {
    const user = users.authenticate(req)
    const file = (await files()).find((f) => String(f.id) === req.params.id)
    fetches.push({ id: Number(req.params.id), what, accept: String(req.headers.accept ?? ''), by: user.email })
    const delay = behaviour.get(user.id)?.slowFiles?.[req.params.id]
    if (delay) await wait(delay)
    const bytes = what === 'preview' ? file?.rendition : file?.bytes
    if (!file || !bytes) throw new HttpError(404, MISSING_FILE_MESSAGE)
    const type = what === 'preview' ? MIME.pdf : (MIME[file.extension.replace(/^\./, '').toLowerCase()] ?? '')
    const name = what === 'preview' ? `${file.name}.pdf` : file.original_name || file.name
    return {
      status: 200,
      body: bytes,
      headers: {
        'Content-Type': type || 'application/octet-stream',
        'Content-Length': String(bytes.length),
        'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(name)}`,
      },
    }
  }

  async function upload(req: StandinRequest): Promise<Reply> {
    const user = users.requireAdmin(req)
    const { fields, files: parts } = await parseMultipart(req, {
      fileBytes: MAX_UPLOAD_BYTES,
      fieldBytes: 8 * 2000,
      parts: 8,
    })
    const file = parts.get('file')
    const name = (fields.get('name') ?? '').trim()
    const description = (fields.get('description') ?? '').trim()
    const category = fields.get('category') ?? ''
    if (!file) throw new HttpError(400, 'Filen mangler.')
    const dot = file.filename.lastIndexOf('.')
    const extension = dot < 0 ? '' : file.filename.slice(dot + 1).toLowerCase()
    if (!UPLOAD_EXTENSIONS.includes(extension)) throw new HttpError(400, 'Filtypen er ikke støttet.')
    if (!name) throw new HttpError(400, 'Navn må fylles ut.')
    if (name.length > 255) throw new HttpError(400, 'Navnet er for langt.')
    if (description.length > 2000) throw new HttpError(400, 'Beskrivelsen er for lang.')
    if (!CATEGORIES.includes(category)) throw new HttpError(400, 'Ukjent kategori.')
    const list = await files()
    const now = new Date().toISOString()
    const stored: StoredFile = {
      id: Math.max(0, ...list.map((f) => f.id)) + 1,
      name,
      original_name: file.filename,
      description,
      extension,
      category,
      uploaded_by_name: user.name,
      created_at: now,
      updated_at: '',
      bytes: file.data,
      rendition: null,
    }
    list.unshift(stored)
    uploads.push({ by: user.email, name, category, original_name: file.filename })
    return ok({ id: stored.id })
  }

  return {
    name: 'files',
    install({ api }) {
      api.get('/api/v3/files', async (req) => {
        const user = users.authenticate(req)
        const own = behaviour.get(user.id) ?? {}
        if (own.listDelayMs) await wait(own.listDelayMs)
        if (own.listFailure) throw new HttpError(own.listFailure.status, own.listFailure.message)
        const list = [...(await files()).map(listed), ...moreRows(Math.min(own.moreRows ?? 0, 10_000))]
        const data = own.listShape === 'files' ? { files: list } : own.listShape === 'broken' ? { rows: list } : list
        return {
          status: 200,
          body: {
            success: true,
            isAdmin: user.admin,
            data,
            ...(own.listShape === 'broken' && { message: 'Arkivet svarte med et ukjent format.' }),
          },
        }
      })
      api.get('/api/v3/files/:id/download', (req) => fileBytes(req, 'download'))
      api.get('/api/v3/files/:id/preview', (req) => fileBytes(req, 'preview'))
      api.post('/api/v3/files', upload, { maxBodyBytes: MAX_UPLOAD_BYTES + (1 << 20) })
    },
    installTestControl(api, guard) {
      // {email, ...Behaviour}: replaces that user's behaviour (an empty one restores the normal service).
      api.post('/__test/files/behaviour', (req) => {
        guard(req)
        const { email, ...rest } = objectBody(req)
        const user = users.find(String(email ?? ''))
        if (!user) throw new HttpError(404, 'Fant ikke brukeren.')
        behaviour.set(user.id, rest as Behaviour)
        return ok()
      })
    },
    reset() {
      library = null
      behaviour = new Map()
      uploads = []
      fetches = []
    },
    snapshot: () => ({ uploads, fetches }),
  }
}
