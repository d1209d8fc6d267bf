// Addresses for showing fetched bytes in a frame. In the desktop window the web view's PDF viewer shows nothing
// from a blob: address, so the shell holds the bytes and serves them under the page's own origin; elsewhere an
// object URL does the same.
import { base64Of } from './base64'
import { invoke, isDesktopShell } from './seam'

/** Bytes per call to the shell: a call from the page is limited to a few megabytes of text. */
export const PREVIEW_PART_BYTES = 2 * 1024 * 1024

/** An address that shows the bytes in a frame; give it back with releasePreviewUrl when it is no longer shown. */
export async function createPreviewUrl(
  bytes: Uint8Array,
  mimeType: string,
  partBytes = PREVIEW_PART_BYTES,
): Promise<string> {
  if (!isDesktopShell()) return URL.createObjectURL(new Blob([bytes as BlobPart], { type: mimeType }))
  const url = await invoke<string>('plugin:preview|hold', {
    base64: base64Of(bytes.subarray(0, partBytes)),
    mimeType,
  })
  try {
    for (let start = partBytes; start < bytes.length; start += partBytes)
      await invoke('plugin:preview|append', {
        url,
        base64: base64Of(bytes.subarray(start, start + partBytes)),
      })
  } catch (failure) {
    releasePreviewUrl(url)
    throw failure
  }
  return url
}

/** Frees an address from createPreviewUrl. */
export function releasePreviewUrl(url: string): void {
  if (url.startsWith('blob:')) URL.revokeObjectURL(url)
  else void invoke('plugin:preview|release', { url }).catch(() => undefined)
}
