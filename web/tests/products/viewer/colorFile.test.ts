// @vitest-environment node
// The colour file: every refusal the viewer shows, what a valid file gives, and the exact bytes of an export,
// checked against the HL40 page's own file (which must read back and export to the same bytes).
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import {
  COLOR_FILE_TEXTS,
  colorFileText,
  readColorFile,
  usedColors,
  validateAnnotationList,
  type ModelAnnotation,
} from '@/features/products/viewer/colorFile'

const MODEL = 'hl40-b8956903af48250a'
const hl40Path = new URL('../../../src/features/products/ZELMO-10000004.colors.json', import.meta.url)

const note = (over: Record<string, unknown> = {}) => ({
  id: 'a-1',
  text: 'Brems',
  point: [1, 2, 3],
  offset: [10, -20],
  ...over,
})
const file = (over: Record<string, unknown> = {}) => ({ version: 1, modelId: MODEL, colors: {}, ...over })
const refusal = (config: unknown) => {
  try {
    readColorFile(config, MODEL)
    return null
  } catch (error) {
    return (error as Error).message
  }
}

describe('reading a colour file', () => {
  it.each([
    ['no file', undefined, COLOR_FILE_TEXTS.wrongModel],
    ['version "1" as text', file({ version: '1' }), COLOR_FILE_TEXTS.wrongModel],
    ['version 2', file({ version: 2 }), COLOR_FILE_TEXTS.wrongModel],
    ['a model id differing only in case', file({ modelId: MODEL.toUpperCase() }), COLOR_FILE_TEXTS.wrongModel],
    ['colors missing', { version: 1, modelId: MODEL }, COLOR_FILE_TEXTS.badColors],
    ['colors null', file({ colors: null }), COLOR_FILE_TEXTS.badColors],
    ['colour #abc', file({ colors: { 'part-1': '#abc' } }), COLOR_FILE_TEXTS.badColors],
    ['colour red', file({ colors: { 'part-1': 'red' } }), COLOR_FILE_TEXTS.badColors],
    ['key Part-7', file({ colors: { 'Part-7': '#000000' } }), COLOR_FILE_TEXTS.badColors],
    ['key part-7a', file({ colors: { 'part-7a': '#000000' } }), COLOR_FILE_TEXTS.badColors],
    ['annotations null', file({ annotations: null }), COLOR_FILE_TEXTS.badList],
    [
      '101 annotations',
      file({ annotations: Array.from({ length: 101 }, (_, i) => note({ id: `n${i}` })) }),
      COLOR_FILE_TEXTS.badList,
    ],
    ['an id of 81 characters', file({ annotations: [note({ id: 'x'.repeat(81) })] }), COLOR_FILE_TEXTS.badAnnotation],
    ['an id with a dot', file({ annotations: [note({ id: 'a.b' })] }), COLOR_FILE_TEXTS.badAnnotation],
    ['an id with a blank', file({ annotations: [note({ id: 'a b' })] }), COLOR_FILE_TEXTS.badAnnotation],
    ['an id with ø', file({ annotations: [note({ id: 'bø' })] }), COLOR_FILE_TEXTS.badAnnotation],
    ['two equal ids', file({ annotations: [note(), note()] }), COLOR_FILE_TEXTS.badAnnotation],
    ['a text of blanks', file({ annotations: [note({ text: '   ' })] }), COLOR_FILE_TEXTS.badAnnotation],
    ['501 characters', file({ annotations: [note({ text: `${'t'.repeat(500)} ` })] }), COLOR_FILE_TEXTS.badAnnotation],
    ['offset 500.5', file({ annotations: [note({ offset: [500.5, 0] })] }), COLOR_FILE_TEXTS.badAnnotation],
    ['a point of two numbers', file({ annotations: [note({ point: [1, 2] })] }), COLOR_FILE_TEXTS.badAnnotation],
    ['a point value as text', file({ annotations: [note({ point: [1, '2', 3] })] }), COLOR_FILE_TEXTS.badAnnotation],
    ['an annotation that is no object', file({ annotations: [note(), 'tekst'] }), COLOR_FILE_TEXTS.badAnnotation],
  ])('refuses %s', (_, config, message) => {
    expect(refusal(config)).toBe(message)
  })

  it.each([
    ['empty colours without annotations', file()],
    ['#ABCDEF and part-07', file({ colors: { 'part-07': '#ABCDEF' } })],
    ['100 annotations', file({ annotations: Array.from({ length: 100 }, (_, i) => note({ id: `n${i}` })) })],
    ['an id of 80 characters', file({ annotations: [note({ id: 'x'.repeat(80) })] })],
    [
      'a text of 500 characters and offset [500, -500]',
      file({ annotations: [note({ text: 't'.repeat(500), offset: [500, -500] })] }),
    ],
  ])('accepts %s', (_, config) => {
    expect(refusal(config)).toBeNull()
  })

  it('keeps colours as written and copies the annotations, ignoring other keys', () => {
    const original = note({ extra: true, text: ' to linjer\nher ' })
    const read = readColorFile(
      file({ colors: { 'part-2': '#ABCDEF', 'part-1': '#000000' }, annotations: [original], x: 1 }),
      MODEL,
    )
    expect([...read.colors]).toEqual([
      ['part-2', '#ABCDEF'],
      ['part-1', '#000000'],
    ])
    expect(read.annotations).toEqual([{ id: 'a-1', text: ' to linjer\nher ', point: [1, 2, 3], offset: [10, -20] }])
    read.annotations[0]!.point[0] = 99
    expect(original.point[0]).toBe(1)
    expect(validateAnnotationList(undefined)).toEqual([])
  })
})

describe('the exported file', () => {
  const hl40Text = readFileSync(hl40Path, 'utf8')

  it('is the HL40 page file byte for byte after reading it', () => {
    const read = readColorFile(JSON.parse(hl40Text), MODEL)
    expect(read.colors.size).toBe(10)
    expect(read.annotations).toHaveLength(9)
    expect(colorFileText(MODEL, read.colors, read.annotations)).toBe(hl40Text)
  })

  it('writes keys in order, colours in first-set order, shortest numbers, two-space indent and a final line feed', () => {
    const colors = new Map([
      ['part-9', '#ABCDEF'],
      ['part-1', '#000000'],
    ])
    colors.delete('part-9')
    colors.set('part-9', '#a5bac7')
    const annotations: ModelAnnotation[] = [
      { text: 'x', id: 'b', offset: [0.1 + 0.2, -0], point: [1e21, 25.000000000000014, -1.5] } as ModelAnnotation,
    ]
    expect(colorFileText('m', colors, annotations)).toBe(
      '{\n  "version": 1,\n  "modelId": "m",\n  "colors": {\n    "part-1": "#000000",\n    "part-9": "#a5bac7"\n  },\n' +
        '  "annotations": [\n    {\n      "id": "b",\n      "text": "x",\n      "point": [\n        1e+21,\n' +
        '        25.000000000000014,\n        -1.5\n      ],\n      "offset": [\n        0.30000000000000004,\n' +
        '        0\n      ]\n    }\n  ]\n}\n',
    )
  })

  it('reads back to the same colours and annotations', () => {
    const read = readColorFile(JSON.parse(hl40Text), MODEL)
    read.colors.set('part-3', '#ABCDEF')
    read.annotations[0]!.offset = [1 / 3, -500]
    const again = readColorFile(JSON.parse(colorFileText(MODEL, read.colors, read.annotations)), MODEL)
    expect([...again.colors]).toEqual([...read.colors])
    expect(again.annotations).toEqual(read.annotations)
  })

  it('lists the used colours once each, in lower case and sorted', () => {
    expect(usedColors(['#B0B0B0', '#131b20', '#b0b0b0', '#0A0A0A'])).toEqual(['#0a0a0a', '#131b20', '#b0b0b0'])
  })
})
