// The analysis column's state: the comment, an attached picture, the prepared package and its preview, saving the
// picture, and sending it, with answers for a package that has since been replaced dropped.
import { computed, ref, shallowRef, type Ref } from 'vue'
import { saveFileAs } from '@/host/saveFile'
import {
  analysisWindow,
  buildAnalysisImage,
  dataUrlBytes,
  emptyRecording,
  imageExtension,
  makePackage,
  pictureProblem,
  readPictureAsDataUrl,
  requestAnalysis,
  type AnalysisPackage,
  type AnalysisResult,
} from './analysis'
import type { AutotuneRecorder } from './recorder'
import type { ChartWindow } from './model'

export const IMAGE_SAVED = 'Analysebildet er lagret.'
export const EXPORT_FAILED = 'Eksport feilet: '

/** A failure as the error line shows it: an Error as "Error: " + its message, a plain text unchanged. */
export const failureText = (error: unknown) => String(error)

export interface AnalysisDeps {
  now?: () => number
  newId?: () => string
  buildImage?: typeof buildAnalysisImage
  request?: typeof requestAnalysis
  save?: typeof saveFileAs
}

export function useAutotuneAnalysis(
  recorder: AutotuneRecorder,
  windowSeconds: Ref<ChartWindow>,
  deps: AnalysisDeps = {},
) {
  const now = deps.now ?? (() => Date.now())
  const newId = deps.newId ?? (() => crypto.randomUUID())
  const buildImage = deps.buildImage ?? buildAnalysisImage
  const request = deps.request ?? requestAnalysis
  const save = deps.save ?? saveFileAs

  const comment = ref('')
  const picture = ref<string | null>(null)
  const source = ref<'trends' | 'upload'>('trends')
  const prepared = shallowRef<AnalysisPackage | null>(null)
  const preparedImage = ref<string | null>(null)
  const previewOpen = ref(false)
  const preparing = ref(false)
  const analysing = ref(false)
  const result = shallowRef<AnalysisResult | null>(null)

  const canPrepare = computed(
    () =>
      !preparing.value &&
      !analysing.value &&
      (source.value === 'upload' ? !!picture.value : (recorder.recording.value?.samples.length ?? 0) > 0),
  )

  function dropPrepared() {
    prepared.value = null
    preparedImage.value = null
    previewOpen.value = false
  }

  /** A new recording, a continued one or a new session: what was prepared and its answer go. */
  function dropForNewData() {
    dropPrepared()
    result.value = null
  }

  function resetForNewSession() {
    comment.value = ''
    picture.value = null
    source.value = 'trends'
  }

  async function attach(file: File) {
    const problem = pictureProblem(file)
    if (problem) {
      recorder.errorLine.value = problem
      return
    }
    try {
      picture.value = await readPictureAsDataUrl(file)
    } catch (error) {
      recorder.errorLine.value = (error as Error).message
      return
    }
    source.value = 'upload'
    dropPrepared()
    recorder.errorLine.value = ''
  }

  /** A paste into the comment box: the first image file is attached and the paste suppressed. */
  function paste(event: ClipboardEvent) {
    const items = Array.from(event.clipboardData?.items ?? [])
    const item = items.find((i) => i.kind === 'file' && i.type.startsWith('image/'))
    const file = item?.getAsFile()
    if (!file) return
    event.preventDefault()
    void attach(file)
  }

  function removePicture() {
    picture.value = null
    source.value = 'trends'
    dropPrepared()
  }

  function usePicture(on: boolean) {
    source.value = on ? 'upload' : 'trends'
    dropPrepared()
  }

  async function prepare() {
    if (!canPrepare.value) return
    preparing.value = true
    recorder.errorLine.value = ''
    try {
      const at = now()
      const current = recorder.recording.value
      let copy = current ? structuredClone(current) : emptyRecording(newId(), at)
      const seconds = windowSeconds.value
      const window = analysisWindow(copy, seconds, at)
      let image: string
      if (source.value === 'upload') {
        image = picture.value!
        copy = { ...copy, source: 'plc', bindings: [], samples: [] }
      } else {
        image = await buildImage(copy, seconds, at)
      }
      if (recorder.isClosed()) return
      preparedImage.value = image
      prepared.value = makePackage(copy, seconds, window, image, comment.value, at)
      previewOpen.value = true
    } catch (error) {
      recorder.errorLine.value = failureText(error)
    } finally {
      preparing.value = false
    }
  }

  async function saveImage() {
    if (!prepared.value || !preparedImage.value) return
    try {
      const extension = imageExtension(preparedImage.value)
      const { bytes, type } = dataUrlBytes(preparedImage.value)
      const outcome = await save(`fq-autotune.${extension}`, bytes, { name: 'Bilde', extensions: [extension] }, type)
      if (outcome === 'saved') recorder.infoLine.value = IMAGE_SAVED
    } catch (error) {
      recorder.errorLine.value = EXPORT_FAILED + (error instanceof Error ? error.message : String(error))
    }
  }

  async function send() {
    const pkg = prepared.value
    if (!pkg || analysing.value) return
    analysing.value = true
    previewOpen.value = false
    recorder.errorLine.value = ''
    try {
      const answer = await request({ ...pkg, operatorNotes: comment.value })
      if (recorder.isClosed() || prepared.value !== pkg) return
      result.value = answer
    } catch (error) {
      if (recorder.isClosed() || prepared.value !== pkg) return
      recorder.errorLine.value = failureText(error)
    } finally {
      analysing.value = false
    }
  }

  /** The answer's suggestion for a regulator key, if any. */
  const suggestionFor = (key: string) => result.value?.suggestions.find((s) => s.key === key)

  return {
    comment,
    picture,
    source,
    prepared,
    preparedImage,
    previewOpen,
    preparing,
    analysing,
    result,
    canPrepare,
    dropForNewData,
    resetForNewSession,
    attach,
    paste,
    removePicture,
    usePicture,
    prepare,
    saveImage,
    send,
    suggestionFor,
  }
}
