// A Wavefront OBJ model for the viewer: the file checks, the parse, the preparation (centred, one material of its
// own per mesh, parts named "part-<n>" depth first), the camera fit and the disposal. None of it needs WebGL.
import {
  Box3,
  BufferAttribute,
  BufferGeometry,
  DoubleSide,
  Group,
  LineBasicMaterial,
  LineSegments,
  Mesh,
  MeshStandardMaterial,
  Object3D,
  Points,
  PointsMaterial,
  Sphere,
  Vector3,
  type Material,
  type PerspectiveCamera,
} from 'three'
import { OBJLoader } from 'three/addons/loaders/OBJLoader.js'
import { DEFAULT_PART_COLOR } from './colorFile'
import { readObjQuickly } from './objFastRead'

export const MAX_MODEL_BYTES = 100 * 1024 * 1024
export const FIELD_OF_VIEW = 40

export const MODEL_TEXTS = {
  notObj: 'Velg en OBJ-fil.',
  tooLarge: 'Modellen er for stor. Bruk en OBJ-fil under 100 MB.',
  nothingVisible: 'Filen inneholder ingen visbar 3D-geometri.',
  openFailed: 'Kunne ikke åpne modellen.',
} as const

/** A model file that cannot be shown; its message is the viewer's load error line. */
export class ModelFileError extends Error {}

/** The load error line for a file the viewer is offered, or null when it may be read. */
export function modelFileProblem(file: { name: string; size: number }): string | null {
  if (!file.name.toLowerCase().endsWith('.obj')) return MODEL_TEXTS.notObj
  if (file.size > MAX_MODEL_BYTES) return MODEL_TEXTS.tooLarge
  return null
}

/** The OBJ text parsed by three's OBJLoader (no material library is ever loaded). */
export function parseObjText(text: string): Group {
  return new OBJLoader().parse(text)
}

/** A parsed model ready for the scene. */
export interface PreparedModel {
  model: Group
  /** Largest extent of the model's bounding box. */
  size: number
  /** Part id → mesh, in naming order. */
  parts: Map<string, Mesh>
}

/** A part's own material: the default blue-grey, a little metallic, both sides drawn. */
export function partMaterial(): MeshStandardMaterial {
  return new MeshStandardMaterial({
    color: DEFAULT_PART_COLOR,
    metalness: 0.25,
    roughness: 0.55,
    side: DoubleSide,
  })
}

const materialsOf = (material: Material | Material[]): Material[] => (Array.isArray(material) ? material : [material])

/**
 * Centres the parsed tree on the origin, gives every mesh a material of its own (the loader's are disposed) and
 * names the meshes "part-0", "part-1" … depth first, each coloured from `colorOf` or the default. Throws
 * `ModelFileError` when the tree shows nothing (no geometry, or a bounding box without extent).
 */
export function prepareModel(model: Group, colorOf: (partId: string) => string | undefined): PreparedModel {
  const box = new Box3().setFromObject(model)
  const extent = box.getSize(new Vector3())
  const size = Math.max(extent.x, extent.y, extent.z)
  if (box.isEmpty() || !Number.isFinite(size) || size <= 0) throw new ModelFileError(MODEL_TEXTS.nothingVisible)
  model.position.sub(box.getCenter(new Vector3()))
  const parts = new Map<string, Mesh>()
  model.traverse((object) => {
    if (!(object instanceof Mesh)) return
    for (const material of materialsOf(object.material)) material.dispose()
    const material = partMaterial()
    const partId = `part-${parts.size}`
    material.color.set(colorOf(partId) ?? DEFAULT_PART_COLOR)
    object.material = material
    object.userData.partId = partId
    parts.set(partId, object)
  })
  return { model, size, parts }
}

/** Frees the geometry and materials of every mesh, line and point object of the tree. */
export function disposeObjectTree(root: Object3D): void {
  root.traverse((object) => {
    if (object instanceof Mesh || object instanceof LineSegments || object instanceof Points) {
      object.geometry.dispose()
      for (const material of materialsOf(object.material)) material.dispose()
    }
  })
}

/** Where the camera stands to show a model of size `size` whole: distance, position and clipping planes. */
export function cameraFit(size: number, aspect: number) {
  const fov = (FIELD_OF_VIEW * Math.PI) / 180
  const distance = (size / (2 * Math.tan(fov / 2)) / Math.min(1, aspect)) * 1.5
  return {
    distance,
    position: [0.8 * distance, 0.55 * distance, distance] as const,
    near: Math.max(size / 1000, 0.0001),
    far: 100 * distance,
  }
}

/** Puts the camera where `cameraFit` says and aims the controls at the model's centre, the origin. */
export function fitCamera(
  camera: PerspectiveCamera | null,
  controls: { target: Vector3; update: () => unknown } | null,
  size: number,
): void {
  if (!camera || !controls) return
  const fit = cameraFit(size, camera.aspect)
  camera.position.set(...fit.position)
  camera.near = fit.near
  camera.far = fit.far
  camera.updateProjectionMatrix()
  controls.target.set(0, 0, 0)
  controls.update()
}

// The parse may run in a worker: the tree crosses over as plain data (its objects in order, with their names, their
// geometry buffers and bounds) and is built again on this side with the loader's kinds of objects. The bounds are
// worked out over there, so this side touches no vertex: the buffers go to the GPU as they came.

type ObjectKind = 'mesh' | 'lines' | 'points'

export interface ParsedObject {
  kind: ObjectKind
  name: string
  attributes: Record<string, { array: Float32Array; itemSize: number }>
  /** Bounding box (min x, y, z, max x, y, z) and bounding sphere (centre x, y, z, radius) of the geometry. */
  box: number[]
  sphere: number[]
}

/** The parsed tree as plain data, and the buffers to hand over without copying. */
export function treeToData(tree: Group): { objects: ParsedObject[]; transfer: ArrayBuffer[] } {
  const objects: ParsedObject[] = []
  const transfer: ArrayBuffer[] = []
  for (const child of tree.children) {
    const kind: ObjectKind | null =
      child instanceof LineSegments
        ? 'lines'
        : child instanceof Points
          ? 'points'
          : child instanceof Mesh
            ? 'mesh'
            : null
    if (!kind) continue
    const geometry = (child as Mesh).geometry
    const attributes: ParsedObject['attributes'] = {}
    for (const [name, attribute] of Object.entries(geometry.attributes)) {
      const array = (attribute as BufferAttribute).array as Float32Array
      attributes[name] = { array, itemSize: attribute.itemSize }
      transfer.push(array.buffer as ArrayBuffer)
    }
    objects.push({ kind, name: child.name, attributes, ...boundsOf(geometry) })
  }
  return { objects, transfer }
}

/** The bounds of a geometry, as three works them out. */
function boundsOf(geometry: BufferGeometry): Pick<ParsedObject, 'box' | 'sphere'> {
  geometry.computeBoundingBox()
  geometry.computeBoundingSphere()
  const { min, max } = geometry.boundingBox!
  const { center, radius } = geometry.boundingSphere!
  return { box: [min.x, min.y, min.z, max.x, max.y, max.z], sphere: [center.x, center.y, center.z, radius] }
}

const positionBounds = (position: Float32Array) =>
  boundsOf(new BufferGeometry().setAttribute('position', new BufferAttribute(position, 3)))

/**
 * The OBJ file's bytes parsed into the plain data of `treeToData`: by the quick reader where it can, else by the
 * loader (the two give the same).
 */
export function parseObjData(bytes: ArrayBuffer): { objects: ParsedObject[]; transfer: ArrayBuffer[] } {
  const objects = readObjQuickly(new Uint8Array(bytes), positionBounds)
  if (!objects) return treeToData(parseObjText(new TextDecoder().decode(bytes)))
  const transfer = objects.flatMap((o) => Object.values(o.attributes).map((a) => a.array.buffer as ArrayBuffer))
  return { objects, transfer }
}

/**
 * The tree that `treeToData` described, built again around the same buffers, bounds included. The texture
 * coordinates stay out: no material of the viewer has a texture, and they would be a quarter of what the GPU is sent.
 */
export function treeFromData(objects: ParsedObject[]): Group {
  const tree = new Group()
  for (const { kind, name, attributes, box, sphere } of objects) {
    const geometry = new BufferGeometry()
    for (const [key, { array, itemSize }] of Object.entries(attributes))
      if (key !== 'uv') geometry.setAttribute(key, new BufferAttribute(array, itemSize))
    geometry.boundingBox = new Box3(new Vector3().fromArray(box), new Vector3().fromArray(box, 3))
    geometry.boundingSphere = new Sphere(new Vector3().fromArray(sphere), sphere[3])
    const vertexColors = 'color' in attributes
    const object =
      kind === 'lines'
        ? new LineSegments(geometry, new LineBasicMaterial({ vertexColors }))
        : kind === 'points'
          ? new Points(geometry, new PointsMaterial({ size: 1, sizeAttenuation: false, vertexColors }))
          : new Mesh(geometry, partMaterial())
    object.name = name
    tree.add(object)
  }
  return tree
}
