// The colour file and the tools of the 3D viewer: applying the file, picking and colouring parts, the annotations
// with their labels, editor and dragging, and the export. All changes are a preview in this viewer until exported;
// the page's own colour file is only read. The viewer hands in its scene; rights come from `isAdmin`, asked anew
// by every operation.
import { computed, reactive, ref, shallowRef, watch } from 'vue'
import { Raycaster, Vector2, type Mesh, type MeshStandardMaterial, type Object3D, type PerspectiveCamera } from 'three'
import { errorText } from '@/lib/errorText'
import { isDesktopShell } from '@/host/seam'
import {
  COLOR_FILE_TEXTS,
  colorFileText,
  DEFAULT_PART_COLOR,
  MAX_ANNOTATION_TEXT,
  MAX_ANNOTATIONS,
  readColorFile,
  usedColors,
  type ModelAnnotation,
} from './colorFile'
import { draggedOffset, isClick, pointerToDevice, projectLabels, type ProjectedLabel } from './labels'

export const TOOL_TEXTS = {
  placed: 'Punktet er plassert. Rediger teksten og eksporter når du er ferdig.',
  tooMany: 'Du kan ha inntil 100 forklaringer.',
  colorChanged: 'Fargen er endret i forhåndsvisningen. Eksporter fargene når du er ferdig.',
  colorFailed: 'Kunne ikke lagre fargen.',
  movedAdmin: 'Tekstboksen er flyttet. Eksporter for å ta med plasseringen.',
  movedUser: 'Tekstboksen er flyttet i din visning. Plasseringen tilbakestilles når siden åpnes på nytt.',
  edited: 'Forklaringen er oppdatert. Eksporter før du forlater siden.',
  textMissing: 'Skriv inn en forklarende tekst.',
  deleted: 'Forklaringen er fjernet. Eksporter for å ta med endringen.',
  exported:
    'Farger og forklaringer er eksportert. Legg den i prosjektet og bygg appen på nytt for å dele farger og forklaringer.',
  downloaded:
    'Nedlasting startet. Legg fargefilen i prosjektet og bygg appen på nytt for å dele farger og forklaringer.',
  exportFailed: 'Kunne ikke eksportere fargene.',
} as const

export const NEW_ANNOTATION_TEXT = 'Ny forklaring'
export const NEW_LABEL_OFFSET: [number, number] = [60, -80]
const HIGHLIGHT = 0x16343a

/** What the tools need of the viewer. */
export interface ViewerScene {
  canvas: () => HTMLCanvasElement | null
  camera: () => PerspectiveCamera | null
  model: () => Object3D | null
  parts: () => ReadonlyMap<string, Mesh>
  unmounted: () => boolean
  /** Asks for a new frame (the labels are projected after it). */
  draw: () => void
}

export interface ViewerToolsOptions {
  modelId: () => string | undefined
  colorConfig: () => unknown
  colorFileName: () => string | undefined
  isAdmin: () => boolean
  scene: ViewerScene
}

export type PlacementMode = 'add' | 'move' | null

interface LabelDrag {
  id: string
  pointerId: number
  startX: number
  startY: number
  offset: [number, number]
  target: Element
}

/** A pointer event as far as the tools read it. */
export interface PointerLike {
  button: number
  clientX: number
  clientY: number
  pointerId?: number
}

const materialOf = (mesh: Mesh) => mesh.material as MeshStandardMaterial

export function useViewerTools(options: ViewerToolsOptions) {
  const { scene, isAdmin } = options

  const colorApplied = ref(false)
  const colorError = ref('')
  const status = ref('')
  const busy = ref(false)
  const partColors = ref(new Map<string, string>())
  const selectedPart = ref('')
  const selectedName = ref('')
  const pickerColor = ref(DEFAULT_PART_COLOR)
  const annotations = ref<ModelAnnotation[]>([])
  const annotationsVisible = ref(true)
  const hiddenIds = ref(new Set<string>())
  const placement = ref<PlacementMode>(null)
  const editingId = ref<string | null>(null)
  const editor = reactive({ text: '', dx: NEW_LABEL_OFFSET[0], dy: NEW_LABEL_OFFSET[1] })
  const labels = shallowRef<ProjectedLabel[]>([])
  let drag: LabelDrag | null = null

  const colors = computed(() => usedColors(partColors.value.values()))
  const admin = computed(() => isAdmin())

  /** The colour a part is drawn in. */
  const colorOf = (partId: string) => partColors.value.get(partId)

  function paintParts(): void {
    for (const [partId, mesh] of scene.parts()) materialOf(mesh).color.set(colorOf(partId) ?? DEFAULT_PART_COLOR)
    scene.draw()
  }

  function applyColorConfig(): void {
    const modelId = options.modelId()
    if (!modelId) return
    colorApplied.value = false
    colorError.value = ''
    try {
      const file = readColorFile(options.colorConfig(), modelId)
      annotations.value = file.annotations
      partColors.value = file.colors
      colorApplied.value = true
      paintParts()
    } catch (error) {
      colorError.value = errorText(error, COLOR_FILE_TEXTS.readFailed)
    }
  }

  /** Forgets the selection (a new model was loaded). */
  function clearSelection(): void {
    selectedPart.value = ''
    selectedName.value = ''
  }

  function highlight(partId: string): void {
    for (const [id, mesh] of scene.parts()) materialOf(mesh).emissive.setHex(id === partId ? HIGHLIGHT : 0x000000)
    scene.draw()
  }

  const raycaster = new Raycaster()

  /** A pointer release over the canvas, pressed at `downAt`: a click on a part selects it or places a tip. */
  function pickAtPointer(event: PointerLike, downAt: { x: number; y: number } | null): void {
    const canvas = scene.canvas()
    const camera = scene.camera()
    const model = scene.model()
    if (!isAdmin() || !colorApplied.value || busy.value || !canvas || !camera || !model) return
    if (event.button !== 0 || !downAt || !isClick(downAt, { x: event.clientX, y: event.clientY })) return
    const device = pointerToDevice(event.clientX, event.clientY, canvas.getBoundingClientRect())
    model.updateMatrixWorld()
    raycaster.setFromCamera(new Vector2(device.x, device.y), camera)
    const hit = raycaster.intersectObject(model, true)[0]
    if (hit && placement.value) {
      const point = model.worldToLocal(hit.point.clone()).toArray() as [number, number, number]
      if (placement.value === 'move') {
        const annotation = annotations.value.find((a) => a.id === editingId.value)
        if (annotation) annotation.point = point
      } else {
        if (annotations.value.length >= MAX_ANNOTATIONS) {
          colorError.value = TOOL_TEXTS.tooMany
          return
        }
        const annotation: ModelAnnotation = {
          id: crypto.randomUUID(),
          text: NEW_ANNOTATION_TEXT,
          point,
          offset: [...NEW_LABEL_OFFSET],
        }
        annotations.value.push(annotation)
        startAnnotationEdit(annotation.id)
      }
      placement.value = null
      annotationsVisible.value = true
      status.value = TOOL_TEXTS.placed
      return
    }
    clearSelection()
    status.value = ''
    const partId = hit?.object.userData.partId
    if (typeof partId === 'string') {
      selectedPart.value = partId
      selectedName.value = hit!.object.name || partId
      pickerColor.value = colorOf(partId) ?? DEFAULT_PART_COLOR
    }
    highlight(selectedPart.value)
  }

  /** "Bruk farge" (the picker's colour) or, with `reset`, "Standardfarge" for the selected part. */
  function applyPartColor(reset: boolean): void {
    const partId = selectedPart.value
    if (!isAdmin() || !colorApplied.value || !options.modelId() || !partId || busy.value) return
    busy.value = true
    colorError.value = ''
    status.value = ''
    try {
      const next = reset ? DEFAULT_PART_COLOR : pickerColor.value
      if (reset) partColors.value.delete(partId)
      else partColors.value.set(partId, next)
      const mesh = scene.parts().get(partId)
      if (mesh) materialOf(mesh).color.set(next)
      pickerColor.value = next
      status.value = TOOL_TEXTS.colorChanged
      scene.draw()
    } catch (error) {
      if (!scene.unmounted()) colorError.value = errorText(error, TOOL_TEXTS.colorFailed)
    } finally {
      busy.value = false
    }
  }

  /** Rebuilds the drawn labels from the camera (after every frame); leaves an empty list alone. */
  function projectAnnotationLabels(): void {
    const model = scene.model()
    const camera = scene.camera()
    const canvas = scene.canvas()
    if (!annotationsVisible.value || !model || !camera || !canvas || annotations.value.length === 0) {
      if (labels.value.length) labels.value = []
      return
    }
    labels.value = projectLabels(
      annotations.value,
      hiddenIds.value,
      model,
      camera,
      canvas.clientWidth,
      canvas.clientHeight,
    )
  }

  function startLabelDrag(event: PointerEvent, id: string): void {
    if (event.button !== 0) return
    event.stopPropagation()
    const label = labels.value.find((l) => l.id === id)
    if (!label || !annotations.value.some((a) => a.id === id)) return
    event.preventDefault()
    const target = event.currentTarget as Element
    target.setPointerCapture?.(event.pointerId)
    drag = {
      id,
      pointerId: event.pointerId,
      startX: event.clientX,
      startY: event.clientY,
      offset: [label.left - label.x, label.top - label.y],
      target,
    }
  }

  function moveLabelDrag(event: PointerLike): void {
    if (!drag || event.pointerId !== drag.pointerId) return
    const annotation = annotations.value.find((a) => a.id === drag!.id)
    if (!annotation) return
    const offset = draggedOffset(drag.offset, event.clientX - drag.startX, event.clientY - drag.startY)
    annotation.offset = offset
    if (editingId.value === annotation.id) [editor.dx, editor.dy] = offset
  }

  function endLabelDrag(event: PointerLike): void {
    if (!drag || event.pointerId !== drag.pointerId) return
    const { target, pointerId } = drag
    drag = null
    if (target.hasPointerCapture?.(pointerId)) target.releasePointerCapture(pointerId)
    status.value = isAdmin() ? TOOL_TEXTS.movedAdmin : TOOL_TEXTS.movedUser
  }

  function startAnnotationEdit(id: string): void {
    const annotation = annotations.value.find((a) => a.id === id)
    if (!isAdmin() || !annotation) return
    editingId.value = id
    editor.text = annotation.text
    ;[editor.dx, editor.dy] = annotation.offset
    placement.value = null
  }

  function saveAnnotationEdit(): void {
    const annotation = annotations.value.find((a) => a.id === editingId.value)
    const text = editor.text.trim()
    if (!isAdmin() || !annotation) return
    if (!text) {
      status.value = TOOL_TEXTS.textMissing
      return
    }
    annotation.text = text.slice(0, MAX_ANNOTATION_TEXT)
    annotation.offset = [Number(editor.dx), Number(editor.dy)]
    status.value = TOOL_TEXTS.edited
  }

  function deleteAnnotation(): void {
    if (!isAdmin() || !editingId.value) return
    annotations.value = annotations.value.filter((a) => a.id !== editingId.value)
    editingId.value = null
    placement.value = null
    status.value = TOOL_TEXTS.deleted
  }

  function closeEditor(): void {
    editingId.value = null
    placement.value = null
  }

  function startPlacement(mode: 'add' | 'move'): void {
    if (!isAdmin()) return
    placement.value = mode
    if (mode === 'add') annotationsVisible.value = true
  }

  function setShown(id: string, shown: boolean): void {
    const next = new Set(hiddenIds.value)
    if (shown) next.delete(id)
    else next.add(id)
    hiddenIds.value = next
  }

  async function exportColorFile(): Promise<void> {
    const modelId = options.modelId()
    if (!isAdmin() || !colorApplied.value || !modelId || busy.value) return
    busy.value = true
    colorError.value = ''
    status.value = ''
    try {
      const text = colorFileText(modelId, partColors.value, annotations.value)
      const { saveFileAs } = await import('@/host/saveFile')
      const saved = await saveFileAs(
        options.colorFileName() || 'model.colors.json',
        new TextEncoder().encode(text),
        { name: 'Fargefil', extensions: ['json'] },
        'application/json',
      )
      if (saved === 'saved' && !scene.unmounted())
        status.value = isDesktopShell() ? TOOL_TEXTS.exported : TOOL_TEXTS.downloaded
    } catch (error) {
      if (!scene.unmounted()) colorError.value = errorText(error, TOOL_TEXTS.exportFailed)
    } finally {
      busy.value = false
    }
  }

  // What the labels show follows the list, its visibility and the hidden ids: each change asks for a frame.
  watch([annotations, annotationsVisible, hiddenIds], () => scene.draw(), { deep: true })

  return {
    admin,
    colorApplied,
    colorError,
    status,
    busy,
    partColors,
    usedColors: colors,
    selectedPart,
    selectedName,
    pickerColor,
    annotations,
    annotationsVisible,
    hiddenIds,
    placement,
    editingId,
    editor,
    labels,
    colorOf,
    applyColorConfig,
    clearSelection,
    pickAtPointer,
    applyPartColor,
    projectAnnotationLabels,
    startLabelDrag,
    moveLabelDrag,
    endLabelDrag,
    startAnnotationEdit,
    saveAnnotationEdit,
    deleteAnnotation,
    closeEditor,
    startPlacement,
    setShown,
    exportColorFile,
  }
}

export type ViewerTools = ReturnType<typeof useViewerTools>
