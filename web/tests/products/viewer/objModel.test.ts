// @vitest-environment node
// Loading a model without WebGL: the file checks, part naming on small OBJ files, the worker's hand-over of the
// parsed tree, the refusals of files that show nothing, the camera fit and the disposal.
import { describe, expect, it } from 'vitest'
import { LineSegments, Mesh, MeshStandardMaterial, PerspectiveCamera, Points, Vector3, type Group } from 'three'
import {
  cameraFit,
  disposeObjectTree,
  fitCamera,
  MAX_MODEL_BYTES,
  MODEL_TEXTS,
  modelFileProblem,
  parseObjText,
  prepareModel,
  treeFromData,
  treeToData,
} from '@/features/products/viewer/objModel'

// Two named meshes, a line, a point, a group without faces, a mesh with a material switch inside, and a last mesh.
const FIXTURE = `mtllib missing.mtl
v 0 0 0
v 4 0 0
v 0 2 0
v 0 0 1
g Plate
usemtl steel
f 1 2 3
g Stay
f 1 3 4
g Wire
l 1 2
g Marker
p 4
g Empty
g Bracket
usemtl a
f 2 3 4
usemtl b
f 1 2 4
o
f 1 2 3
`

const colours = new Map([['part-1', '#ABCDEF']])

function loaded(text = FIXTURE): { tree: Group; prepared: ReturnType<typeof prepareModel> } {
  const tree = parseObjText(text)
  return { tree, prepared: prepareModel(tree, (id) => colours.get(id)) }
}

describe('model files', () => {
  it.each([
    ['MODEL.OBJ', 10, null],
    ['model.obj.txt', 10, MODEL_TEXTS.notObj],
    ['model.stl', 10, MODEL_TEXTS.notObj],
    ['exactly the limit.obj', MAX_MODEL_BYTES, null],
    ['one byte more.obj', MAX_MODEL_BYTES + 1, MODEL_TEXTS.tooLarge],
  ])('%s of %i bytes', (name, size, problem) => {
    expect(modelFileProblem({ name, size })).toBe(problem)
  })

  it('names the meshes part-0 … depth first, skipping lines and points, with their own materials', () => {
    const { tree, prepared } = loaded()
    const again = prepareModel(parseObjText(FIXTURE), () => undefined)
    expect([...prepared.parts].map(([id, mesh]) => [id, mesh.name])).toEqual([
      ['part-0', 'Plate'],
      ['part-1', 'Stay'],
      ['part-2', 'Bracket'],
      ['part-3', ''],
    ])
    const kinds = tree.children.map((c) => [c.type, c.name, c.userData.partId])
    expect(kinds).toContainEqual(['LineSegments', 'Wire', undefined])
    expect(kinds).toContainEqual(['Points', 'Marker', undefined])
    const materials = [...prepared.parts.values()].map((mesh) => mesh.material as MeshStandardMaterial)
    expect(new Set(materials).size).toBe(4)
    expect(materials.map((m) => m.color.getHexString())).toEqual(['a5bac7', 'abcdef', 'a5bac7', 'a5bac7'])
    expect(materials[0]).toMatchObject({ metalness: 0.25, roughness: 0.55, side: 2 })
    // A second model is numbered from part-0 again.
    expect([...again.parts.keys()][0]).toBe('part-0')
    // The box's centre is moved to the origin: x 0…4, y 0…2, z 0…1 has its centre at (2, 1, 0.5).
    expect(prepared.model.position.toArray()).toEqual([-2, -1, -0.5])
    expect(prepared.size).toBe(4)
  })

  it('disposes the loader materials it replaces', () => {
    const tree = parseObjText(FIXTURE)
    const replaced: unknown[] = []
    tree.traverse((o) => {
      if (o instanceof Mesh) for (const m of [o.material].flat()) m.addEventListener('dispose', () => replaced.push(m))
    })
    prepareModel(tree, () => undefined)
    expect(replaced.length).toBeGreaterThanOrEqual(4)
  })

  it('hands the parsed tree over from a worker unchanged (kinds, names, order, buffers) but for texture coordinates', () => {
    const tree = parseObjText(FIXTURE)
    const shape = (g: Group) =>
      g.children.map((c) => [c.type, c.name, Array.from((c as Mesh).geometry.getAttribute('position').array)])
    const expected = shape(tree)
    const { objects } = treeToData(tree)
    const rebuilt = treeFromData(structuredClone(objects))
    expect(shape(rebuilt)).toEqual(expected)
    expect(rebuilt.children.find((c) => c.name === 'Wire')).toBeInstanceOf(LineSegments)
    expect(rebuilt.children.find((c) => c.name === 'Marker')).toBeInstanceOf(Points)
    expect([...prepareModel(rebuilt, () => undefined).parts.keys()]).toEqual(['part-0', 'part-1', 'part-2', 'part-3'])
    // No material of the viewer has a texture: the coordinates would only be sent to the GPU for nothing.
    const textured = parseObjText('v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n')
    expect(Object.keys((textured.children[0] as Mesh).geometry.attributes)).toContain('uv')
    const handedOver = treeFromData(treeToData(textured).objects).children[0] as Mesh
    expect(Object.keys(handedOver.geometry.attributes).sort()).toEqual(['normal', 'position'])
  })

  it.each([
    ['only comments', '# nothing\n# here\n'],
    ['a single point', 'v 1 2 3\np 1\n'],
    ['a triangle of one point', 'v 1 1 1\nv 1 1 1\nv 1 1 1\nf 1 2 3\n'],
  ])('refuses a file of %s as showing nothing', (_, text) => {
    expect(() => prepareModel(parseObjText(text), () => undefined)).toThrow(MODEL_TEXTS.nothingVisible)
  })

  it('loads a flat model and sizes it by its largest extent', () => {
    const { prepared } = loaded('v 0 0 0\nv 10 0 0\nv 0 0 3\nf 1 2 3\n')
    expect(prepared.size).toBe(10)
  })

  it('disposes geometry and materials of meshes, lines and points', () => {
    const { prepared } = loaded()
    const owned = new Set<{ addEventListener: (type: 'dispose', f: () => void) => void }>()
    prepared.model.traverse((o) => {
      if (o instanceof Mesh || o instanceof LineSegments || o instanceof Points)
        [o.geometry, ...[o.material].flat()].forEach((thing) => owned.add(thing))
    })
    const disposed = new Set<unknown>()
    owned.forEach((thing) => thing.addEventListener('dispose', () => disposed.add(thing)))
    disposeObjectTree(prepared.model)
    expect(owned.size).toBeGreaterThanOrEqual(10) // six geometries, the four parts' materials and the loader's
    expect(disposed.size).toBe(owned.size)
  })
})

describe('the camera fit', () => {
  it('places the camera for the HL40 model as the worked example says, and twice as far at aspect 0.5', () => {
    const wide = cameraFit(267.4, 1.6)
    expect(wide.distance).toBeCloseTo(551.0, 1)
    expect(wide.position.map((x) => Math.round(x * 10) / 10)).toEqual([440.8, 303.1, 551])
    expect(wide.near).toBeCloseTo(0.2674, 4)
    expect(wide.far).toBeCloseTo(55_101, -1)
    expect(cameraFit(267.4, 0.5).distance).toBeCloseTo(2 * wide.distance, 6)
    expect(cameraFit(1e-9, 1).near).toBe(0.0001)
  })

  it('moves the camera and aims the controls at the origin', () => {
    const camera = new PerspectiveCamera(40, 2, 0.01, 1000)
    const controls = { target: new Vector3(5, 5, 5), update: () => undefined }
    fitCamera(camera, controls, 10)
    expect(controls.target.toArray()).toEqual([0, 0, 0])
    expect(camera.position.z).toBeCloseTo(cameraFit(10, 2).distance, 6)
    expect(camera.far).toBeCloseTo(100 * cameraFit(10, 2).distance, 6)
  })
})
