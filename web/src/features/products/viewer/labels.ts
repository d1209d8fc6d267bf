// Where the annotation labels stand on the canvas, and the pointer arithmetic of picking and label dragging.
import { Vector3, type Camera, type Object3D } from 'three'
import { MAX_LABEL_OFFSET, type ModelAnnotation } from './colorFile'

/**
 * One drawn label: the tip (x, y), the label's top-left corner and its width, in CSS pixels from the canvas's
 * corner.
 */
export interface ProjectedLabel {
  id: string
  text: string
  x: number
  y: number
  left: number
  top: number
  width: number
}

export const LABEL_WIDTH = 200
export const LABEL_MARGIN = 8
/** Room kept under a label's top: its greatest height (90 px) and 10 px. */
export const LABEL_ROOM_BELOW = 100
/** The largest pointer movement (CSS pixels) between press and release that still counts as a click. */
export const CLICK_SLOP = 5

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(high, value))

/**
 * The label's corner and width for tip (x, y) and offset (dx, dy) on a w × h canvas, kept off the edges. A canvas
 * narrower than a label and its two margins (the viewer beside the sidebar of a 400 px window) narrows the label to
 * fit between them.
 */
export function labelCorner(x: number, y: number, dx: number, dy: number, w: number, h: number) {
  const width = Math.max(0, Math.min(LABEL_WIDTH, w - 2 * LABEL_MARGIN))
  return {
    left: Math.max(LABEL_MARGIN, Math.min(w - width - LABEL_MARGIN, x + dx)),
    top: Math.max(LABEL_MARGIN, Math.min(h - LABEL_ROOM_BELOW, y + dy)),
    width,
  }
}

const tip = new Vector3()

/**
 * The labels of the shown annotations whose tips lie in view (in front of the camera and inside its frustum; the
 * model hides none), in list order.
 */
export function projectLabels(
  annotations: readonly ModelAnnotation[],
  hidden: ReadonlySet<string>,
  model: Object3D,
  camera: Camera,
  w: number,
  h: number,
): ProjectedLabel[] {
  model.updateMatrixWorld()
  camera.updateMatrixWorld()
  const labels: ProjectedLabel[] = []
  for (const annotation of annotations) {
    if (hidden.has(annotation.id)) continue
    tip.fromArray(annotation.point).applyMatrix4(model.matrixWorld).project(camera)
    if (tip.z < -1 || tip.z > 1 || Math.abs(tip.x) > 1 || Math.abs(tip.y) > 1) continue
    const x = ((tip.x + 1) * w) / 2
    const y = ((1 - tip.y) * h) / 2
    const [dx, dy] = annotation.offset
    labels.push({ id: annotation.id, text: annotation.text, x, y, ...labelCorner(x, y, dx, dy, w, h) })
  }
  return labels
}

/** True when the pointer moved at most `CLICK_SLOP` pixels (straight line) from `from` to `to`. */
export function isClick(from: { x: number; y: number }, to: { x: number; y: number }): boolean {
  return Math.hypot(to.x - from.x, to.y - from.y) <= CLICK_SLOP
}

/** The pointer's position in normalised device coordinates of the canvas's box. */
export function pointerToDevice(
  clientX: number,
  clientY: number,
  box: DOMRect | { left: number; top: number; width: number; height: number },
) {
  return {
    x: ((clientX - box.left) / box.width) * 2 - 1,
    y: -((clientY - box.top) / box.height) * 2 + 1,
  }
}

/** A dragged label's offset: the offset at the start plus the movement, each within ±500. */
export function draggedOffset(start: readonly [number, number], dx: number, dy: number): [number, number] {
  return [
    clamp(start[0] + dx, -MAX_LABEL_OFFSET, MAX_LABEL_OFFSET),
    clamp(start[1] + dy, -MAX_LABEL_OFFSET, MAX_LABEL_OFFSET),
  ]
}
