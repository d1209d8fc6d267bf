// The state and operations of the document library page: the list with its chip and search, the selection and its
// preview, one download at a time, and the administrators' upload dialog.
import { computed, onBeforeUnmount, reactive, ref, shallowRef, watch } from 'vue'
import { createPreviewUrl, releasePreviewUrl } from '@/host/preview'
import { downloadBytes } from '@/host/saveFile'
import { errorText } from '@/lib/errorText'
import { useSettledText } from '@/lib/settledText'
import { createDocumentPreview } from './documentPreview'
import { buildDocxPreviewPage, prepareDocxPreview } from './docxPreview'
import { fetchFileBytes, fetchFileList, UPLOAD_FAILED, uploadLibraryFile } from './libraryApi'
import {
  ALL_CHIP,
  categoryForFileName,
  downloadName,
  fileNameStem,
  isUploadFileName,
  keptSelection,
  visibleFiles,
  type FileCategory,
  type LibraryFile,
} from './libraryFiles'

export function useDocumentLibrary() {
  const files = shallowRef<LibraryFile[]>([])
  const loading = ref(false)
  const pageError = ref('')
  const search = ref('')
  const chip = ref<string>(ALL_CHIP)
  const downloadingId = ref<LibraryFile['id'] | null>(null)
  const isAdmin = ref(false)

  const preview = createDocumentPreview({
    fetchBytes: fetchFileBytes,
    buildDocxPage: buildDocxPreviewPage,
    prepareDocxPage: prepareDocxPreview,
    createPreviewUrl,
    releasePreviewUrl,
  })
  const { selectedFile, selectFile, clearSelection } = preview

  const settledSearch = useSettledText(search)
  const shownFiles = computed(() => visibleFiles(files.value, chip.value, settledSearch.value))

  // The selection follows the visible list: a file hidden by the chip or the search never stays selected.
  watch(shownFiles, (visible) => {
    const kept = keptSelection(visible, selectedFile.value)
    if (!kept) clearSelection()
    else if (kept.id !== selectedFile.value?.id) void selectFile(kept)
  })

  async function loadFiles(): Promise<void> {
    loading.value = true
    pageError.value = ''
    try {
      const reply = await fetchFileList()
      isAdmin.value = reply.isAdmin
      if (!reply.files) throw new Error(reply.message)
      files.value = reply.files
      if (reply.files.length > 0) {
        const before = selectedFile.value
        await selectFile(reply.files.find((f) => before && f.id === before.id) ?? reply.files[0])
      } else {
        clearSelection()
      }
    } catch (failure) {
      files.value = []
      clearSelection()
      pageError.value = errorText(failure, 'Kunne ikke hente filer.')
    } finally {
      loading.value = false
    }
  }

  async function downloadFile(file: LibraryFile): Promise<void> {
    if (downloadingId.value !== null) return
    downloadingId.value = file.id
    try {
      const bytes = await fetchFileBytes(file.download_url ?? '', 'application/octet-stream')
      downloadBytes(new Blob([bytes]), downloadName(file))
    } catch (failure) {
      pageError.value = errorText(failure, 'Kunne ikke laste ned filen.')
    } finally {
      downloadingId.value = null
    }
  }

  const upload = reactive({
    open: false,
    file: null as File | null,
    name: '',
    description: '',
    category: 'Annet' as FileCategory,
    dragging: false,
    uploading: false,
    error: '',
  })
  /** Bumped by every reset, so the page can clear its file picker's own selection. */
  const uploadResets = ref(0)

  function resetUploadForm(): void {
    Object.assign(upload, { file: null, name: '', description: '', category: 'Annet', error: '', dragging: false })
    uploadResets.value += 1
  }

  function openUpload(): void {
    if (!isAdmin.value) return
    resetUploadForm()
    upload.open = true
  }

  function closeUpload(): void {
    if (upload.uploading) return
    upload.open = false
    resetUploadForm()
  }

  function chooseUploadFile(file: File | null | undefined): void {
    upload.error = ''
    if (!file) {
      upload.file = null
      return
    }
    if (!isUploadFileName(file.name)) {
      upload.error = 'Filtypen er ikke støttet.'
      upload.file = null
      return
    }
    upload.file = file
    upload.name = fileNameStem(file.name)
    upload.category = categoryForFileName(file.name)
  }

  async function submitUpload(): Promise<void> {
    if (!isAdmin.value || upload.uploading) return
    if (!upload.file) {
      upload.error = 'Du må velge en fil.'
      return
    }
    if (!upload.name.trim()) {
      upload.error = 'Navn må fylles ut.'
      return
    }
    upload.uploading = true
    upload.error = ''
    try {
      const id = await uploadLibraryFile({ ...upload, file: upload.file })
      upload.uploading = false
      closeUpload()
      await loadFiles()
      // The new file is shown even when the chip or the search hides its row.
      const added = files.value.find((f) => f.id === id)
      if (added) await selectFile(added)
    } catch (failure) {
      upload.error = errorText(failure, UPLOAD_FAILED)
    } finally {
      upload.uploading = false
    }
  }

  onBeforeUnmount(() => preview.resetPreview())

  return {
    files,
    shownFiles,
    loading,
    pageError,
    search,
    chip,
    downloadingId,
    isAdmin,
    preview,
    loadFiles,
    downloadFile,
    upload,
    uploadResets,
    openUpload,
    closeUpload,
    chooseUploadFile,
    submitUpload,
  }
}
