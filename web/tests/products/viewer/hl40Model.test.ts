// @vitest-environment node
// The generated HL40 model: the page's colour file finds its parts under the names the real model gives them, every
// annotation tip lies on the model, the extents and the counts are the real file's, and the output is the same on
// every run.
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import { Box3, Raycaster, Vector3, type Mesh } from 'three'
import { ANNOTATION_POINTS, FULL_TRIANGLES, FULL_VERTICES, hl40Model } from '../../../generators/hl40-model.gen.mjs'
import { parseObjText, prepareModel } from '@/features/products/viewer/objModel'
import { readColorFile } from '@/features/products/viewer/colorFile'
import { scaled } from '../../support/testTime'

const colorFile = readColorFile(
  JSON.parse(
    readFileSync(new URL('../../../src/features/products/ZELMO-10000004.colors.json', import.meta.url), 'utf8'),
  ),
  'hl40-b8956903af48250a',
)

describe('the HL40 stand-in model', () => {
  const text = hl40Model({ detail: 0.15 })
  const tree = parseObjText(text)
  const box = new Box3().setFromObject(tree)
  const { parts } = prepareModel(tree, (id) => colorFile.colors.get(id))

  it('has 146 parts with the names the colour file expects', () => {
    expect(parts.size).toBe(146)
    const names = Object.fromEntries([...parts].map(([id, mesh]) => [id, mesh.name]))
    expect(names).toMatchObject({
      'part-0': 'Solid1',
      'part-1': 'Solid1:1',
      'part-74': 'Solid1:20',
      'part-85': 'Srf1:10',
      'part-118': 'Solid1:40',
      'part-123': 'Solid1:45',
      'part-140': 'Solid1:47',
    })
    expect(new Set(Object.values(names)).size).toBe(146)
    expect(text).toMatch(/^mtllib .+$/m)
    expect(text.match(/^usemtl /gm)).toHaveLength(5)
  })

  it('measures 190.7 × 178.8 × 267.4 from the file origin', () => {
    const size = box
      .getSize(new Vector3())
      .toArray()
      .map((x) => Math.round(x * 10) / 10)
    expect(size).toEqual([190.7, 178.8, 267.4])
  })

  it('has the model under every annotation tip', () => {
    const model = parts.get('part-0')!.parent!
    model.updateMatrixWorld()
    const raycaster = new Raycaster()
    const directions = { x: [1, 0, 0], y: [0, 1, 0], z: [0, 0, 1], '-z': [0, 0, -1] } as const
    const hits = ANNOTATION_POINTS.map(({ point, axis }) => {
      const outward = new Vector3(...directions[axis as keyof typeof directions])
      const tip = model.localToWorld(new Vector3(...point))
      raycaster.set(tip.clone().addScaledVector(outward, 50), outward.clone().negate())
      const hit = raycaster.intersectObject(model, true)[0]
      return hit && hit.point.distanceTo(tip) < 1e-3 ? (hit.object as Mesh).name : `missed ${point.join(', ')}`
    })
    expect(hits).toEqual(ANNOTATION_POINTS.map((_, i) => `Solid1:${30 + i}`))
    expect(colorFile.annotations.map((a) => a.point)).toEqual(ANNOTATION_POINTS.map((a) => a.point))
  })

  it(
    'is the same text on every run, and the full model has the real file’s counts',
    () => {
      expect(hl40Model({ detail: 0.15 })).toBe(text)
      const full = hl40Model()
      expect(full.match(/^v /gm)).toHaveLength(FULL_VERTICES)
      expect(full.match(/^f /gm)).toHaveLength(FULL_TRIANGLES)
      expect(full.match(/^vn /gm)!.length).toBe(full.match(/^vt /gm)!.length)
      expect(full.length / 1e6).toBeGreaterThan(45)
    },
    scaled(30_000),
  )
})
