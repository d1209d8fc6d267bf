// The library's preview of the selected file: PDF (the file itself or the service's PDF rendition) and plain
// text from an object URL, Word documents converted to a sanitised page. A generation number and the running abort
// handle settle every race between a slow preview and a newer selection: a superseded load is aborted, and a load
// that already has its bytes (or is still converting) drops its result.
import { ref, shallowRef } from 'vue'
import { errorText } from '@/lib/errorText'
import { normalizeExtension, type LibraryFile } from './libraryFiles'

export const DOCX_MIME = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'
export const PDF_MIME = 'application/pdf'
/** Text previews name their encoding: the service keeps text files in UTF-8. */
export const TEXT_MIME = 'text/plain;charset=utf-8'
export const PREVIEW_FAILED = 'Kunne ikke laste forhåndsvisningen.'

const TEXT_EXTENSIONS = new Set(['txt', 'md', 'log', 'csv'])

const hasPreviewUrl = (file: LibraryFile) => !!file.preview_url

/** True when the file has a PDF rendition or is a DOCX, PDF or text file. */
export function canPreview(file: LibraryFile): boolean {
  const extension = normalizeExtension(file.extension)
  return hasPreviewUrl(file) || extension === 'docx' || extension === 'pdf' || TEXT_EXTENSIONS.has(extension)
}

/** The type a preview asks for and gives its bytes; a rendition is always a PDF. */
export function previewMimeType(file: LibraryFile): string {
  const extension = normalizeExtension(file.extension)
  if (hasPreviewUrl(file) || extension === 'pdf') return PDF_MIME
  if (extension === 'docx') return DOCX_MIME
  return TEXT_MIME
}

/** The Accept header of a preview request: the type without parameters. */
function acceptOf(mime: string): string {
  return mime.split(';')[0]
}

/** How many converted Word pages are kept, the most recently shown first out last. */
export const DOCX_PAGES_KEPT = 4

/** A file's version as far as the list tells it: a replaced file has a new date or size, or another address. */
function versionKey(file: LibraryFile): string {
  return JSON.stringify([file.id, file.download_url, file.updated_at || file.created_at, file.size_bytes])
}

export interface PreviewServices {
  fetchBytes(url: string, accept: string, signal: AbortSignal): Promise<ArrayBuffer>
  /** Called when a DOCX is about to be fetched: the converter may start loading meanwhile. */
  prepareDocxPage?(): void
  buildDocxPage(bytes: ArrayBuffer): Promise<string>
  /** An address that shows the bytes in a frame (see host/preview.ts). */
  createPreviewUrl(bytes: Uint8Array, mimeType: string): Promise<string>
  releasePreviewUrl(url: string): void
}

export function createDocumentPreview(services: PreviewServices) {
  const selectedFile = shallowRef<LibraryFile | null>(null)
  const loading = ref(false)
  const error = ref('')
  const htmlPage = ref('')
  const objectUrl = ref('')
  let generation = 0
  let running: AbortController | null = null
  // Converting a long Word document takes seconds: a file shown again comes from here, unless its version changed.
  const docxPages = new Map<string, string>()

  function resetPreview(): void {
    generation += 1
    running?.abort()
    running = null
    htmlPage.value = ''
    loading.value = false
    error.value = ''
    if (objectUrl.value) {
      services.releasePreviewUrl(objectUrl.value)
      objectUrl.value = ''
    }
  }

  async function selectFile(file: LibraryFile): Promise<void> {
    if (selectedFile.value?.id === file.id && loading.value) return
    selectedFile.value = file
    resetPreview()
    if (!canPreview(file)) return

    loading.value = true
    error.value = ''
    const mine = generation
    const abort = new AbortController()
    running = abort
    const current = () => generation === mine
    try {
      const mime = previewMimeType(file)
      const isDocx = !file.preview_url && normalizeExtension(file.extension) === 'docx'
      const key = versionKey(file)
      const kept = isDocx ? docxPages.get(key) : undefined
      if (kept !== undefined) {
        docxPages.delete(key)
        docxPages.set(key, kept)
        htmlPage.value = kept
        return
      }
      if (isDocx) services.prepareDocxPage?.()
      const fetched = performance.now()
      const bytes = await services.fetchBytes(file.preview_url || file.download_url || '', acceptOf(mime), abort.signal)
      if (!current()) return
      if (isDocx) {
        performance.measure('docx-preview:fetch', { start: fetched })
        const page = await services.buildDocxPage(bytes)
        docxPages.set(key, page)
        if (docxPages.size > DOCX_PAGES_KEPT) docxPages.delete(docxPages.keys().next().value!)
        if (!current()) return
        htmlPage.value = page
      } else {
        const url = await services.createPreviewUrl(new Uint8Array(bytes), mime)
        if (!current()) return services.releasePreviewUrl(url)
        objectUrl.value = url
      }
    } catch (failure) {
      if (!current() || abort.signal.aborted) return
      error.value = errorText(failure, PREVIEW_FAILED)
    } finally {
      if (current()) {
        loading.value = false
        running = null
      }
    }
  }

  /** Forgets the selection and frees the preview. */
  function clearSelection(): void {
    selectedFile.value = null
    resetPreview()
  }

  return { selectedFile, loading, error, htmlPage, objectUrl, selectFile, resetPreview, clearSelection }
}

export type DocumentPreview = ReturnType<typeof createDocumentPreview>
