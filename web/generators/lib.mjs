// Tools for the generators: a PNG writer, a seeded random source, a tiny bitmap font and ImageMagick. Everything
// here gives the same bytes for the same input on every run, so a generator's output depends on its code alone.
import { execFileSync } from 'node:child_process'
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { deflateSync } from 'node:zlib'

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c >>> 0
})

function crc32(bytes) {
  let c = 0xffffffff
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8)
  return (c ^ 0xffffffff) >>> 0
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length)
  out.writeUInt32BE(data.length, 0)
  out.write(type, 4, 'ascii')
  data.copy(out, 8)
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length)
  return out
}

/** A picture of `width` × `height` RGB pixels, black until painted. */
export class Picture {
  constructor(width, height) {
    this.width = width
    this.height = height
    this.pixels = Buffer.alloc(width * height * 3)
  }

  set(x, y, [r, g, b]) {
    if (x < 0 || y < 0 || x >= this.width || y >= this.height) return
    const at = (y * this.width + x) * 3
    this.pixels[at] = r
    this.pixels[at + 1] = g
    this.pixels[at + 2] = b
  }

  fill(x0, y0, w, h, colour) {
    const left = Math.max(0, x0)
    const right = Math.min(this.width, x0 + w)
    const top = Math.max(0, y0)
    const bottom = Math.min(this.height, y0 + h)
    if (right <= left || bottom <= top) return
    // Whole rows are one run of pixels, painted at once.
    const whole = left === 0 && right === this.width
    for (let y = top; y < (whole ? top + 1 : bottom); y++) {
      const start = (y * this.width + left) * 3
      const end = whole ? bottom * this.width * 3 : (y * this.width + right) * 3
      this.pixels.set(colour, start)
      for (let done = 3; start + done < end; done *= 2)
        this.pixels.copyWithin(start + done, start, Math.min(start + done, end - done))
    }
  }

  /** Text in the 3 × 5 font, each font pixel `scale` pixels wide, top left at (x, y). */
  text(x, y, text, colour, scale = 1) {
    for (const [i, ch] of [...text].entries()) {
      const rows = FONT[ch]
      if (!rows) throw new Error(`the font has no "${ch}"`)
      rows.forEach((row, ry) =>
        [...row].forEach((bit, rx) => {
          if (bit === '1') this.fill(x + (i * 4 + rx) * scale, y + ry * scale, scale, scale, colour)
        }),
      )
    }
  }

  /** The picture as a PNG file (8-bit RGB, no time or text chunks), deflated at `level`. */
  png(level = 9) {
    const rowBytes = this.width * 3
    const raw = Buffer.alloc((rowBytes + 1) * this.height)
    for (let y = 0; y < this.height; y++)
      this.pixels.copy(raw, y * (rowBytes + 1) + 1, y * rowBytes, (y + 1) * rowBytes)
    const header = Buffer.alloc(13)
    header.writeUInt32BE(this.width, 0)
    header.writeUInt32BE(this.height, 4)
    header.set([8, 2, 0, 0, 0], 8)
    return Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk('IHDR', header),
      chunk('IDAT', deflateSync(raw, { level })),
      chunk('IEND', Buffer.alloc(0)),
    ])
  }
}

// Digits, a few signs and the capital letters (Norwegian ones included) the generators label with, 3 × 5 each.
const FONT = {
  0: ['111', '101', '101', '101', '111'],
  1: ['010', '110', '010', '010', '111'],
  2: ['111', '001', '111', '100', '111'],
  3: ['111', '001', '111', '001', '111'],
  4: ['101', '101', '111', '001', '001'],
  5: ['111', '100', '111', '001', '111'],
  6: ['111', '100', '111', '101', '111'],
  7: ['111', '001', '010', '010', '010'],
  8: ['111', '101', '111', '101', '111'],
  9: ['111', '101', '111', '001', '111'],
  '/': ['001', '001', '010', '100', '100'],
  '-': ['000', '000', '111', '000', '000'],
  '.': ['000', '000', '000', '000', '010'],
  ' ': ['000', '000', '000', '000', '000'],
  A: ['010', '101', '111', '101', '101'],
  B: ['110', '101', '110', '101', '110'],
  D: ['110', '101', '101', '101', '110'],
  E: ['111', '100', '110', '100', '111'],
  I: ['111', '010', '010', '010', '111'],
  K: ['101', '101', '110', '101', '101'],
  L: ['100', '100', '100', '100', '111'],
  M: ['101', '111', '111', '101', '101'],
  O: ['111', '101', '101', '101', '111'],
  P: ['111', '101', '111', '100', '100'],
  R: ['110', '101', '110', '101', '101'],
  S: ['111', '100', '111', '001', '111'],
  T: ['111', '010', '010', '010', '010'],
  Z: ['111', '001', '010', '100', '111'],
  C: ['111', '100', '100', '100', '111'],
  F: ['111', '100', '110', '100', '100'],
  G: ['111', '100', '101', '101', '111'],
  H: ['101', '101', '111', '101', '101'],
  N: ['101', '111', '111', '111', '101'],
  U: ['101', '101', '101', '101', '111'],
  V: ['101', '101', '101', '101', '010'],
  W: ['101', '101', '111', '111', '101'],
  X: ['101', '101', '010', '101', '101'],
  Y: ['101', '101', '010', '010', '010'],
  Ø: ['011', '101', '111', '101', '110'],
  Å: ['010', '000', '111', '101', '101'],
  Æ: ['111', '110', '111', '110', '111'],
  '[': ['110', '100', '100', '100', '110'],
  ']': ['011', '001', '001', '001', '011'],
  '×': ['000', '101', '010', '101', '000'],
}

/** A seeded random source (mulberry32): numbers in [0, 1), the same sequence for the same seed. */
export function seeded(seed) {
  let a = seed >>> 0
  return () => {
    a = (a + 0x6d2b79f5) >>> 0
    let t = a
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

/** Writes `bytes` to `file`, making its folders. */
export function write(file, bytes) {
  mkdirSync(path.dirname(file), { recursive: true })
  writeFileSync(file, bytes)
}

/**
 * Runs ImageMagick's convert with `args` and writes a PNG to `file` without the time stamps and text that would make
 * the bytes differ between runs.
 */
export function magick(args, file) {
  mkdirSync(path.dirname(file), { recursive: true })
  execFileSync('convert', [...args, '-strip', '-define', 'png:exclude-chunks=date,time', `png24:${file}`], {
    stdio: ['ignore', 'ignore', 'pipe'],
  })
}
