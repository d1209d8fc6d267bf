// A large model reaches the GPU a frame's worth of parts at a time rather than in one long frame: its geometry is
// sent on the first draw of each part. The parts stay on a layer the camera and the pointer's ray do not see until
// their turn, so the tree (and its part map) is whole from the start and a part is drawn and picked only once it
// has arrived.
//
// Each frame draws every part shown so far, not only the new ones. The window's software renderer works out the
// parts' vertices on the page's thread, which takes it longer than sending them, and Chromium's next frame waits
// for its GPU side to draw the last: every frame more costs about a whole frame of the model again. So the first
// frame takes what a software renderer sends and draws in about the frame time (the HL40 model whole, some 26 MB),
// and only a larger model is spread over more frames.
import { LineSegments, Mesh, Points, type Object3D } from 'three'

/** The layer of parts not yet revealed; the camera and the raycaster see layer 0 only. */
const WAITING_LAYER = 31
/** Geometry of the first frame; later frames take what the last one showed fits in the frame time. */
export const FIRST_BATCH_BYTES = 32 * 1024 * 1024
const MIN_BATCH_BYTES = 512 * 1024
/** Time a frame that reveals parts may take on the page's thread. */
export const FRAME_TARGET_MS = 250

type Drawable = Mesh | LineSegments | Points

const isDrawable = (object: Object3D): object is Drawable =>
  object instanceof Mesh || object instanceof LineSegments || object instanceof Points

/** Bytes a part sends to the GPU on its first draw: its attribute arrays and index. */
export function geometryBytes(object: Drawable): number {
  const { attributes, index } = object.geometry
  let bytes = index ? index.array.byteLength : 0
  for (const attribute of Object.values(attributes)) bytes += (attribute.array as ArrayBufferView).byteLength
  return bytes
}

/** Puts every mesh, line and point object of the tree out of sight; returns them in tree order. */
export function holdBack(root: Object3D): Drawable[] {
  const drawables: Drawable[] = []
  root.traverse((object) => {
    if (!isDrawable(object)) return
    object.layers.set(WAITING_LAYER)
    drawables.push(object)
  })
  return drawables
}

export interface RevealFrames {
  /** Resolves at the next animation frame. */
  nextFrame: () => Promise<void>
  /** Draws the scene; returns the time it took on this thread, in milliseconds. */
  draw: () => number
  /** True once the viewer is gone: nothing more is revealed. */
  stopped: () => boolean
}

/**
 * Reveals the held-back objects in order, one batch per animation frame, each frame drawn. The first batch holds
 * `FIRST_BATCH_BYTES` of geometry (at least one object); each next one what the last frame's pace fits into
 * `FRAME_TARGET_MS`, so a fast GPU takes the rest at once. Returns false when stopped before the end.
 */
export async function revealInBatches(drawables: Drawable[], frames: RevealFrames): Promise<boolean> {
  let budget = FIRST_BATCH_BYTES
  let next = 0
  while (next < drawables.length) {
    await frames.nextFrame()
    if (frames.stopped()) return false
    let bytes = 0
    do {
      const object = drawables[next++]!
      bytes += geometryBytes(object)
      object.layers.set(0)
    } while (next < drawables.length && bytes + geometryBytes(drawables[next]!) <= budget)
    const took = frames.draw()
    budget = Math.max(MIN_BATCH_BYTES, (bytes / Math.max(took, 1)) * FRAME_TARGET_MS)
  }
  return true
}
