// The document library's records and the rules the page applies to them: file kinds and categories, the file's
// address on the service, sizes and dates as shown, the visible list and which file stays selected.
import { matchesPlainSearch, plainSearchQuery } from '@/lib/plainSearch'
import { parseServiceTime } from '@/lib/serviceTime'
import { API_BASE_V3 } from '@/shell/service/baseUrls'

/** One file of the library as the service lists it; kept as it came. */
export interface LibraryFile {
  id: number | string
  name: string
  original_name?: string | null
  description?: string | null
  extension?: string | null
  category?: string | null
  size_bytes?: number | string | null
  uploaded_by_name?: string | null
  created_at?: string | null
  updated_at?: string | null
  preview_url?: string | null
  download_url?: string | null
}

export const FILE_CATEGORIES = ['Dokumenter', 'Regneark', 'PDF', 'Tekst', 'Annet'] as const
export type FileCategory = (typeof FILE_CATEGORIES)[number]
export const ALL_CHIP = 'Alle'
export const CATEGORY_CHIPS = [ALL_CHIP, ...FILE_CATEGORIES] as const

export type FileKind = 'pdf' | 'word' | 'excel' | 'text' | 'other'

const KIND_BY_EXTENSION: Readonly<Record<string, FileKind>> = {
  pdf: 'pdf',
  doc: 'word',
  docx: 'word',
  xls: 'excel',
  xlsx: 'excel',
  csv: 'excel',
  txt: 'text',
  md: 'text',
  log: 'text',
}

/** Icon label and accent colour (a CSS colour) of each kind. */
export const FILE_KIND_LOOK: Readonly<Record<FileKind, { label: string; accent: string }>> = {
  pdf: { label: 'PDF', accent: 'hsl(var(--destructive))' },
  word: { label: 'W', accent: 'hsl(var(--info))' },
  excel: { label: 'X', accent: 'hsl(var(--success))' },
  text: { label: 'TXT', accent: 'hsl(var(--warning))' },
  other: { label: 'FIL', accent: 'hsl(var(--muted-foreground))' },
}

const CATEGORY_BY_EXTENSION: Readonly<Record<string, FileCategory>> = {
  doc: 'Dokumenter',
  docx: 'Dokumenter',
  xls: 'Regneark',
  xlsx: 'Regneark',
  csv: 'Regneark',
  pdf: 'PDF',
  txt: 'Tekst',
  md: 'Tekst',
  log: 'Tekst',
  zip: 'Annet',
}

/** The ten extensions an upload may have. */
export const UPLOAD_EXTENSIONS = Object.keys(CATEGORY_BY_EXTENSION)
export const UPLOAD_ACCEPT = UPLOAD_EXTENSIONS.map((e) => '.' + e).join(',')

/** The extension trimmed, without one leading dot, in lower case; nothing counts as empty. */
export function normalizeExtension(extension: string | null | undefined): string {
  const text = (extension ?? '').trim()
  return (text.startsWith('.') ? text.slice(1) : text).toLowerCase()
}

export function fileKind(file: Pick<LibraryFile, 'extension'>): FileKind {
  return KIND_BY_EXTENSION[normalizeExtension(file.extension)] ?? 'other'
}

/** The text after the last "." of a file name, in lower case; empty without a dot. */
export function fileNameExtension(fileName: string): string {
  const dot = fileName.lastIndexOf('.')
  return dot < 0 ? '' : fileName.slice(dot + 1).toLowerCase()
}

/** The file name less its last "." and what follows. */
export function fileNameStem(fileName: string): string {
  const dot = fileName.lastIndexOf('.')
  return dot < 0 ? fileName : fileName.slice(0, dot)
}

/** The default category of an upload by its file name; "Annet" for a name the upload does not take. */
export function categoryForFileName(fileName: string): FileCategory {
  return CATEGORY_BY_EXTENSION[fileNameExtension(fileName)] ?? 'Annet'
}

export function isUploadFileName(fileName: string): boolean {
  return Object.hasOwn(CATEGORY_BY_EXTENSION, fileNameExtension(fileName))
}

/** A service address of a file: absolute and blob addresses as they are, anything else below the V3 base. */
export function resolveFileUrl(url: string, base: string = API_BASE_V3): string {
  if (/^(https?:\/\/|blob:)/.test(url)) return url
  return base + (url.startsWith('/') ? url : '/' + url)
}

const SIZE_UNITS = ['B', 'kB', 'MB', 'GB'] as const

/** The size in B, kB, MB or GB (steps of 1000), nb-NO digits; "Ukjent størrelse" for no usable size. */
export function formatFileSize(value: unknown): string {
  let size = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value) : NaN
  if (!Number.isFinite(size) || size < 0) return 'Ukjent størrelse'
  let unit = 0
  while (size >= 1000 && unit < SIZE_UNITS.length - 1) {
    size /= 1000
    unit += 1
  }
  // Intl rounds half away from zero (its default "halfExpand"), after the unit has been chosen.
  const digits = new Intl.NumberFormat('nb-NO', { maximumFractionDigits: unit === 0 ? 0 : 1 }).format(size)
  return `${digits} ${SIZE_UNITS[unit]}`
}

const mediumDate = new Intl.DateTimeFormat('nb-NO', { dateStyle: 'medium' })

/** The date of a date-time text in the nb-NO medium style; "Ukjent dato" when empty, the text itself when unreadable. */
export function formatFileDate(value: string | null | undefined): string {
  if (!value) return 'Ukjent dato'
  const time = parseServiceTime(value)
  return time === null ? value : mediumDate.format(time)
}

/** The date a row shows: `updated_at`, or `created_at` when that is empty. */
export function fileRowDate(file: LibraryFile): string {
  return formatFileDate(file.updated_at || file.created_at)
}

/** The files shown for a chip and a search text, in the service's order. */
export function visibleFiles(files: readonly LibraryFile[], chip: string, search: string): LibraryFile[] {
  const query = plainSearchQuery(search)
  return files.filter(
    (file) =>
      (chip === ALL_CHIP || file.category === chip) &&
      matchesPlainSearch(query, [
        file.name,
        file.original_name,
        file.description,
        file.extension,
        file.category,
        file.uploaded_by_name,
      ]),
  )
}

/** "1 fil", "3 filer". */
export function fileCount(count: number): string {
  return `${count} ${count === 1 ? 'fil' : 'filer'}`
}

/**
 * The file that the visible list leaves selected: the selected one while it is visible, else the first visible
 * file, else none.
 */
export function keptSelection(visible: readonly LibraryFile[], selected: LibraryFile | null): LibraryFile | null {
  if (visible.length === 0) return null
  return (selected && visible.find((file) => file.id === selected.id)) || visible[0]
}

/** The name a download is saved under: the file's own name, else the display name with its extension. */
export function downloadName(file: LibraryFile): string {
  if (file.original_name) return file.original_name
  const extension = normalizeExtension(file.extension)
  return extension ? `${file.name}.${extension}` : file.name
}
