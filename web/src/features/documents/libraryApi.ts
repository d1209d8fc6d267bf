// The document library's calls on the company's service: the list (with the user's upload right beside it), the
// upload of a new file, and a file's bytes.
import { authFetch } from '@/shell/service/authFetch'
import { serviceBody, serviceJson } from '@/shell/service/serviceJson'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { usableMessage } from '@/shell/service/envelope'
import { resolveFileUrl, type LibraryFile } from './libraryFiles'

export const INVALID_FILE_LIST = 'Serveren returnerte ugyldige fildata.'
export const UPLOAD_FAILED = 'Kunne ikke laste opp filen.'
export const NO_FILE_ADDRESS = 'Tjenesten oppga ingen adresse for filen.'
export const FILE_NOT_READ = 'Forbindelsen ble brutt mens filen ble hentet. Prøv igjen.'

export interface FileListReply {
  isAdmin: boolean
  /** The files, or null when the reply's `data` holds no list. */
  files: LibraryFile[] | null
  /** The text to show when `files` is null. */
  message: string
}

/** Reads a list reply: `data` is the list itself or an object whose `files` is; `isAdmin` is read either way. */
export function readFileListReply(body: unknown): FileListReply {
  const record = typeof body === 'object' && body !== null ? (body as Record<string, unknown>) : {}
  const isAdmin = Boolean(record.isAdmin)
  const data = record.data
  const list = Array.isArray(data)
    ? data
    : typeof data === 'object' && data !== null && Array.isArray((data as { files?: unknown }).files)
      ? (data as { files: unknown[] }).files
      : null
  return { isAdmin, files: list as LibraryFile[] | null, message: usableMessage(body) ?? INVALID_FILE_LIST }
}

export async function fetchFileList(): Promise<FileListReply> {
  return readFileListReply(await serviceBody(`${API_BASE_V3}/files`, { notJsonText: INVALID_FILE_LIST }))
}

export interface UploadForm {
  file: File
  name: string
  description: string
  category: string
}

/** Sends a new file; gives the `id` the service gave it. */
export async function uploadLibraryFile(form: UploadForm): Promise<unknown> {
  const body = new FormData()
  body.append('file', form.file, form.file.name)
  body.append('name', form.name.trim())
  body.append('description', form.description.trim())
  body.append('category', form.category)
  const data = await serviceJson<{ id?: unknown } | null>(`${API_BASE_V3}/files`, UPLOAD_FAILED, {
    method: 'POST',
    body,
  })
  return data?.id
}

/** The bytes behind a file address of the service, asked for as `accept`. */
export async function fetchFileBytes(url: string, accept: string, signal?: AbortSignal): Promise<ArrayBuffer> {
  if (!url) throw new Error(NO_FILE_ADDRESS)
  const reply = await authFetch(resolveFileUrl(url), { method: 'GET', headers: { Accept: accept }, signal })
  try {
    return await reply.arrayBuffer()
  } catch (failure) {
    // A body cut off on its way fails with the browser's own English text (a TypeError); an abort passes as it is.
    throw failure instanceof TypeError ? new Error(FILE_NOT_READ, { cause: failure }) : failure
  }
}
