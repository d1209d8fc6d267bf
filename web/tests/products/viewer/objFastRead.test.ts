// @vitest-environment node
// The quick OBJ reader gives exactly what three's OBJLoader gives (objects, names, every number of every attribute,
// the bounds), and gives up on what it does not read the loader's way, which the loader then parses.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { hl40Model } from '../../../generators/hl40-model.gen.mjs'
import { parseObjData, parseObjText, treeToData, type ParsedObject } from '@/features/products/viewer/objModel'
import { readObjQuickly } from '@/features/products/viewer/objFastRead'
import { scaled } from '../../support/testTime'

const VERTICES = 'v 0 0 0\nv 4 0 0\nv 0 2 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nvn 1 0 0\n'

/** Everything of the parsed data, numbers as their bytes (so NaN and -0 count too). */
const contents = (objects: ParsedObject[]) =>
  objects.map(({ kind, name, attributes, box, sphere }) => ({
    kind,
    name,
    box,
    sphere,
    attributes: Object.entries(attributes).map(([key, { array, itemSize }]) => [
      key,
      itemSize,
      Array.from(new Uint8Array(array.buffer, array.byteOffset, array.byteLength)),
    ]),
  }))

const bytesOf = (text: string) => new TextEncoder().encode(text)
const loaderData = (text: string) => contents(treeToData(parseObjText(text)).objects)
const quickData = (text: string) => readObjQuickly(bytesOf(text), () => ({ box: [], sphere: [] }))

describe('the quick OBJ reader', () => {
  // The loader's warnings and NaN bounds of the files it is left.
  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    vi.spyOn(console, 'error').mockImplementation(() => {})
  })

  it.each([
    ['triangles with uv and normal indices', `${VERTICES}g A\nf 1/1/1 2/2/1 3/3/2\n`],
    ['quads and n-gons, fanned from the first corner', `${VERTICES}g A\nf 1/1/1 2/2/1 3/3/2 4/1/2\nf 4 3 2 1 2\n`],
    ['faces without normals, or without uvs', `${VERTICES}g A\nf 1 2 3\nf 1/1 2/2 4/3\ng B\nf 1//1 2//2 3//1\n`],
    ['negative and signed indices', `${VERTICES}g A\nf -4/-3/-2 -3/-2/-1 +3/+3/+2\n`],
    ['a face with a zero-size normal', 'v 0 0 0\nv 1 1 1\nv 2 2 2\ng Line\nf 1 2 3\n'],
    ['faces before the first group go into it', `${VERTICES}f 1 2 3\ng First\nf 1 3 4\ng Second\nf 2 3 4\n`],
    ['faces with no group at all', `${VERTICES}f 1 2 3\n`],
    ['empty, repeated and blank names', `${VERTICES}g A\ng A\nf 1 2 3\no\nf 1 3 4\ng   spaced  name \t\nf 2 3 4\n`],
    [
      'materials, smoothing, comments, blank lines and tabs',
      `# head\nmtllib x.mtl\n\n${VERTICES}g A\nusemtl steel\ns off\n  f\t1 2  3 \n\t# note\ns 1\nusemtl paint\nf 1 3 4\n`,
    ],
    ['Windows line ends and a byte-order mark', `\ufeff${VERTICES}g A\r\nf 1/1/1 2/2/1 3/3/2\r\n\r\ng B\r\nf 1 3 4`],
    [
      'numbers of every form parseFloat reads',
      'v 1e2 -2.5E-3 +.5\nv 5. -0 0.1234567890123456789\nv 123456789012345 1.00000000000000000001 -7\ng A\nf 1 2 3\n',
    ],
    ['vertices with a w, uvs with a third number', 'v 0 0 0 1\nv 1 0 0 1\nv 0 1 0 1 \nvt 0 0 0\ng A\nf 1/1 2/1 3/1\n'],
    ['other v keywords, which the loader passes over', `${VERTICES}vp 0.5 0.5\ng A\nf 1 2 3\n`],
    ['a name with non-ASCII letters', `${VERTICES}g Vinsj – trommel æøå\nf 1 2 3\n`],
  ])('reads %s as the loader does', (_, text) => {
    const quick = quickData(text)
    expect(quick).not.toBeNull()
    expect(contents(parseObjData(bytesOf(text).buffer as ArrayBuffer).objects)).toEqual(loaderData(text))
  })

  it.each([
    ['lines', `${VERTICES}g A\nf 1 2 3\nl 1 2\n`],
    ['points', `${VERTICES}g A\nf 1 2 3\np 1\n`],
    ['vertex colours', 'v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n'],
    ['a line continued on the next', `${VERTICES}g A\nf 1 2 \\\n3\n`],
    ['an index out of range, or zero', `${VERTICES}g A\nf 1 2 9\n`],
    ['an index of zero', `${VERTICES}g A\nf 0 1 2\n`],
    ['a number with trailing letters', `v 1.5abc 0 0\n${VERTICES}f 2 3 4\n`],
    ['corners given in different forms', `${VERTICES}g A\nf 1/1/1 2//1 3/3/2\n`],
    ['a lone carriage return', `${VERTICES}g A\nf 1 2\r3\n`],
    ['a file without faces', VERTICES],
    ['a line the loader warns about', `${VERTICES}g A\nf 1 2 3\nfoo bar\n`],
  ])('leaves %s to the loader', (_, text) => {
    expect(quickData(text)).toBeNull()
    expect(contents(parseObjData(bytesOf(text).buffer as ArrayBuffer).objects)).toEqual(loaderData(text))
  })

  it(
    'reads the HL40 model as the loader does',
    () => {
      const text = hl40Model({ detail: 0.15 })
      expect(quickData(text)).toHaveLength(146)
      expect(contents(parseObjData(bytesOf(text).buffer as ArrayBuffer).objects)).toEqual(loaderData(text))
    },
    scaled(30_000),
  )
})
