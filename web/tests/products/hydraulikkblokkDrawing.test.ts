// @vitest-environment node
// The stand-in drawing: the lightbox's widths assume a picture 1060 px wide, and the preview keeps its proportions.
import { afterEach, expect, test } from 'vitest'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import generate from '../../generators/valve-block-drawing.gen.mjs'
import { DRAWING_WIDTH, VALVE_BLOCK_DRAWING } from '@/features/products/hydraulikkblokkData'
import { scaled } from '../support/testTime'

let out = ''
afterEach(() => rmSync(out, { recursive: true, force: true }))

test(
  'the drawing is a PNG of 1060 × 1088 pixels where the page looks for it, the same bytes on every run',
  () => {
    out = mkdtempSync(path.join(tmpdir(), 'zelmo-drawing-'))
    const file = path.join(out, 'public', VALVE_BLOCK_DRAWING)
    generate(out)
    const first = readFileSync(file)
    expect(first.subarray(1, 4).toString('ascii')).toBe('PNG')
    expect([first.readUInt32BE(16), first.readUInt32BE(20)]).toEqual([DRAWING_WIDTH, 1088])
    generate(out)
    expect(readFileSync(file).equals(first)).toBe(true)
  },
  scaled(60_000),
)
