// Saving bytes as a file the user names: the desktop shell's save dialog and file service, or the browser's own
// download outside it.
import { base64Of } from './base64'
import { invoke, isDesktopShell } from './seam'

/** One file-type choice of the save dialog, e.g. { name: 'Bilde', extensions: ['png'] }. */
export interface FileFilter {
  name: string
  extensions: string[]
}

/**
 * How long a download's object URL outlives the click that hands it to the browser: revoked at once, the browser
 * may find nothing left to save.
 */
export const DOWNLOAD_URL_LIFETIME_MS = 1000

/** Hands bytes to the browser's own download handling under the given file name. */
export function downloadBytes(bytes: Blob, fileName: string): void {
  const url = URL.createObjectURL(bytes)
  const link = document.createElement('a')
  link.href = url
  link.download = fileName
  link.style.display = 'none'
  document.body.appendChild(link)
  link.click()
  link.remove()
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS)
}

/** The shell's save dialog: the chosen path, or null when the user cancelled. */
export async function chooseSavePath(defaultPath: string, filter: FileFilter): Promise<string | null> {
  const chosen = await invoke<string | null>('plugin:dialog|save', { defaultPath, filters: [filter] })
  return typeof chosen === 'string' && chosen !== '' ? chosen : null
}

/** Writes bytes to a path the save dialog just returned (the shell refuses any other path). */
export async function writeFileBytes(path: string, bytes: Uint8Array): Promise<void> {
  await invoke('plugin:fs|write_file', { path, base64: base64Of(bytes) })
}

/**
 * Saves bytes under `fileName`: inside the desktop shell through its save dialog (one filter) and file service,
 * elsewhere as a browser download. 'cancelled' when the user closed the dialog; failures are thrown.
 */
export async function saveFileAs(
  fileName: string,
  bytes: Uint8Array,
  filter: FileFilter,
  mimeType = 'application/octet-stream',
): Promise<'saved' | 'cancelled'> {
  if (!isDesktopShell()) {
    downloadBytes(new Blob([bytes as BlobPart], { type: mimeType }), fileName)
    return 'saved'
  }
  const path = await chooseSavePath(fileName, filter)
  if (path === null) return 'cancelled'
  await writeFileBytes(path, bytes)
  return 'saved'
}
