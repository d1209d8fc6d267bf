// The viewer's tools on a real three.js scene without WebGL: picks by a 5 px click (6 px is an orbit drag), rights,
// placement, colouring with the used colours, label projection with its clamps, and label drags held to ±500.
import { describe, expect, it } from 'vitest'
import { PerspectiveCamera, type MeshStandardMaterial } from 'three'
import { parseObjText, prepareModel } from '@/features/products/viewer/objModel'
import { labelCorner, projectLabels } from '@/features/products/viewer/labels'
import { TOOL_TEXTS, useViewerTools } from '@/features/products/viewer/useViewerTools'
import type { ModelAnnotation } from '@/features/products/viewer/colorFile'

// Two squares side by side facing +z, in file coordinates x 0…20, y 0…10, z 5: "Left" x 0…10, "Right" x 10…20.
const MODEL = `v 0 0 5\nv 10 0 5\nv 10 10 5\nv 0 10 5\nv 20 0 5\nv 20 10 5
g Left\nf 1 2 3\nf 1 3 4\ng Right\nf 2 5 6\nf 2 6 3\n`
const W = 400
const H = 200
const note = (id: string, point: [number, number, number], offset: [number, number] = [0, 0]): ModelAnnotation => ({
  id,
  text: id,
  point,
  offset,
})

function setUp({ admin = true, annotations = [] as ModelAnnotation[] } = {}) {
  const { model, parts } = prepareModel(parseObjText(MODEL), () => undefined)
  const camera = new PerspectiveCamera(40, W / H, 0.1, 1000)
  camera.position.set(0, 0, 40)
  camera.lookAt(0, 0, 0)
  camera.updateMatrixWorld()
  const canvas = Object.assign(document.createElement('canvas'), {
    getBoundingClientRect: () => ({ left: 0, top: 0, width: W, height: H }) as DOMRect,
  })
  Object.defineProperties(canvas, { clientWidth: { value: W }, clientHeight: { value: H } })
  const rights = { admin }
  const tools = useViewerTools({
    modelId: () => 'm',
    colorConfig: () => ({ version: 1, modelId: 'm', colors: { 'part-1': '#131B20' }, annotations }),
    colorFileName: () => undefined,
    isAdmin: () => rights.admin,
    scene: {
      canvas: () => canvas,
      camera: () => camera,
      model: () => model,
      parts: () => parts,
      unmounted: () => false,
      draw: () => undefined,
    },
  })
  tools.applyColorConfig()
  /** Presses at (x, y) and releases `moved` pixels to the right and `down` pixels lower. */
  const click = (x: number, y: number, moved = 0, down = 0) =>
    tools.pickAtPointer({ button: 0, clientX: x + moved, clientY: y + down }, { x, y })
  const emissive = (id: string) => (parts.get(id)!.material as MeshStandardMaterial).emissive.getHex()
  const colour = (id: string) => `#${(parts.get(id)!.material as MeshStandardMaterial).color.getHexString()}`
  return { tools, model, parts, camera, rights, click, emissive, colour }
}

// The model is centred: "Left" lies left of the canvas's middle, "Right" right of it.
const LEFT = [W / 2 - 30, H / 2] as const
const RIGHT = [W / 2 + 30, H / 2] as const
const BESIDE = [10, 10] as const

describe('picking', () => {
  it('selects and highlights a part on a click of up to 5 px, and ignores a 6 px drag', () => {
    const s = setUp()
    s.click(...LEFT, 3, 4) // 5 px
    expect([s.tools.selectedPart.value, s.tools.selectedName.value]).toEqual(['part-0', 'Left'])
    expect(s.emissive('part-0')).toBe(0x16343a)
    s.click(...RIGHT, 6)
    expect(s.tools.selectedPart.value).toBe('part-0')
    s.click(...RIGHT)
    expect(s.tools.selectedPart.value).toBe('part-1')
    expect(s.tools.pickerColor.value).toBe('#131B20')
    expect([s.emissive('part-0'), s.emissive('part-1')]).toEqual([0, 0x16343a])
    s.click(...BESIDE)
    expect(s.tools.selectedPart.value).toBe('')
    expect(s.emissive('part-1')).toBe(0)
  })

  it('lets a non-administrator select nothing, and ignores other buttons', () => {
    const s = setUp({ admin: false })
    s.click(...LEFT)
    expect(s.tools.selectedPart.value).toBe('')
    s.rights.admin = true
    s.tools.pickAtPointer({ button: 2, clientX: LEFT[0], clientY: LEFT[1] }, { x: LEFT[0], y: LEFT[1] })
    expect(s.tools.selectedPart.value).toBe('')
  })

  it('places a new annotation at the clicked point in file coordinates and opens it; 100 are the most', () => {
    const s = setUp()
    s.tools.startPlacement('add')
    s.click(...BESIDE) // beside the model: the mode waits on
    expect(s.tools.placement.value).toBe('add')
    s.click(W / 2, H / 2)
    const [added] = s.tools.annotations.value
    expect(added!.text).toBe('Ny forklaring')
    expect(added!.offset).toEqual([60, -80])
    expect(added!.point.map((x) => Math.round(x * 1000) / 1000)).toEqual([10, 5, 5])
    expect(added!.id).toMatch(/^[0-9a-f-]{36}$/)
    expect(s.tools.editingId.value).toBe(added!.id)
    expect([s.tools.placement.value, s.tools.status.value]).toEqual([null, TOOL_TEXTS.placed])

    s.tools.annotations.value = Array.from({ length: 100 }, (_, i) => note(`n${i}`, [0, 0, 5]))
    s.tools.startPlacement('add')
    s.click(W / 2, H / 2)
    expect(s.tools.annotations.value).toHaveLength(100)
    expect([s.tools.placement.value, s.tools.colorError.value]).toEqual(['add', TOOL_TEXTS.tooMany])
  })
})

describe('colouring', () => {
  it('keeps an explicit default colour, removes an entry on reset and drops unused colours from the list', () => {
    const s = setUp()
    expect(s.colour('part-1')).toBe('#131b20')
    expect(s.tools.usedColors.value).toEqual(['#131b20'])
    s.click(...RIGHT)
    s.tools.pickerColor.value = '#a5bac7'
    s.tools.applyPartColor(false)
    expect([...s.tools.partColors.value]).toEqual([['part-1', '#a5bac7']])
    expect(s.tools.usedColors.value).toEqual(['#a5bac7'])
    s.tools.applyPartColor(true)
    expect([...s.tools.partColors.value]).toEqual([])
    expect(s.colour('part-1')).toBe('#a5bac7')
    expect(s.tools.status.value).toBe(TOOL_TEXTS.colorChanged)
    s.rights.admin = false
    s.tools.pickerColor.value = '#ff0000'
    s.tools.applyPartColor(false)
    expect(s.tools.partColors.value.size).toBe(0)
  })
})

describe('labels', () => {
  it('projects tips in view, leaving out tips behind the camera or outside the view', () => {
    const s = setUp()
    s.model.position.set(0, 0, 0)
    const labels = projectLabels(
      [note('middle', [0, 0, 0]), note('behind', [0, 0, 60]), note('outside', [500, 0, 0]), note('hidden', [0, 0, 0])],
      new Set(['hidden']),
      s.model,
      s.camera,
      W,
      H,
    )
    expect(labels.map((l) => [l.id, Math.round(l.x), Math.round(l.y)])).toEqual([['middle', W / 2, H / 2]])
  })

  it.each([
    ['inside', 100, 50, 10, 10, 400, 200, { left: 110, top: 60, width: 200 }],
    ['past the right edge', 300, 50, 200, 0, 400, 200, { left: 192, top: 50, width: 200 }],
    ['past the left and top edges', 10, 10, -100, -100, 400, 200, { left: 8, top: 8, width: 200 }],
    ['past the bottom', 100, 150, 0, 40, 400, 200, { left: 100, top: 100, width: 200 }],
    ['on a canvas just wide enough', 300, 50, 0, 0, 216, 200, { left: 8, top: 50, width: 200 }],
    ['on a canvas too small', 50, 20, 0, 0, 150, 60, { left: 8, top: 8, width: 134 }],
  ])('keeps a label %s off the edges', (_, x, y, dx, dy, w, h, corner) => {
    expect(labelCorner(x, y, dx, dy, w, h)).toEqual(corner)
  })

  it('drags from the drawn place, held to ±500, for every user, and says so when released', () => {
    const s = setUp({ admin: false, annotations: [note('a', [10, 5, 5], [900 - 1000, 0])] })
    s.tools.projectAnnotationLabels()
    const [label] = s.tools.labels.value
    const captured: number[] = []
    const target = {
      setPointerCapture: (id: number) => captured.push(id),
      hasPointerCapture: () => true,
      releasePointerCapture: (id: number) => captured.push(-id),
    }
    const press = { button: 0, pointerId: 7, clientX: 0, clientY: 0, currentTarget: target }
    const event = { ...press, stopPropagation: () => undefined, preventDefault: () => undefined }
    s.tools.startLabelDrag(event as unknown as PointerEvent, 'a')
    const drawn = [label!.left - label!.x, label!.top - label!.y]
    s.tools.moveLabelDrag({ button: 0, pointerId: 7, clientX: 5, clientY: -3 })
    expect(s.tools.annotations.value[0]!.offset).toEqual([drawn[0]! + 5, drawn[1]! - 3])
    s.tools.moveLabelDrag({ button: 0, pointerId: 7, clientX: 2000, clientY: -2000 })
    expect(s.tools.annotations.value[0]!.offset).toEqual([500, -500])
    s.tools.moveLabelDrag({ button: 0, pointerId: 8, clientX: 0, clientY: 0 })
    expect(s.tools.annotations.value[0]!.offset).toEqual([500, -500])
    s.tools.endLabelDrag({ button: 0, pointerId: 7, clientX: 0, clientY: 0 })
    s.tools.endLabelDrag({ button: 0, pointerId: 7, clientX: 0, clientY: 0 })
    expect(captured).toEqual([7, -7])
    expect(s.tools.status.value).toBe(TOOL_TEXTS.movedUser)
  })
})

describe('the editor', () => {
  it('saves trimmed text cut to 500 characters, deletes without asking, and refuses a non-administrator', () => {
    const s = setUp({ annotations: [note('a', [0, 0, 5]), note('b', [1, 1, 5])] })
    s.tools.startPlacement('move')
    s.tools.startAnnotationEdit('a')
    expect(s.tools.placement.value).toBeNull()
    s.tools.editor.text = `  ${'x'.repeat(600)}  `
    s.tools.editor.dx = -12
    s.tools.saveAnnotationEdit()
    expect(s.tools.annotations.value[0]).toMatchObject({ text: 'x'.repeat(500), offset: [-12, 0] })
    s.tools.editor.text = '   '
    s.tools.saveAnnotationEdit()
    expect(s.tools.annotations.value[0]!.text).toBe('x'.repeat(500))
    s.tools.deleteAnnotation()
    expect(s.tools.annotations.value.map((a) => a.id)).toEqual(['b'])
    expect([s.tools.editingId.value, s.tools.status.value]).toEqual([null, TOOL_TEXTS.deleted])
    s.rights.admin = false
    s.tools.startAnnotationEdit('b')
    expect(s.tools.editingId.value).toBeNull()
  })

  it('keeps the individually hidden annotations hidden across the toggle', () => {
    const s = setUp({ annotations: [note('a', [0, 0, 5]), note('b', [1, 1, 5])] })
    s.tools.setShown('a', false)
    s.tools.annotationsVisible.value = false
    s.tools.projectAnnotationLabels()
    expect(s.tools.labels.value).toEqual([])
    s.tools.annotationsVisible.value = true
    s.tools.projectAnnotationLabels()
    expect(s.tools.labels.value.map((l) => l.id)).toEqual(['b'])
  })
})
