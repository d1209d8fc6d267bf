// A quick reader of the OBJ files that CAD programs write (v, vn, vt, f, o, g, usemtl, mtllib, s and comments),
// straight from the file's bytes into the buffers that three's OBJLoader would make of it: the same objects, names,
// numbers and order, as `treeToData` (objModel.ts) describes them. It reads five to ten times as fast as the loader,
// which goes line by line through strings and number lists. Whatever it does not read exactly the loader's way (lines,
// points, vertex colours, line continuations, numbers or indices the loader would turn into NaN, a file without
// faces) makes it give up with null, and the loader parses the file instead.
import type { ParsedObject } from './objModel'

const NEWLINE = 10
const CR = 13
const SPACE = 32
const TAB = 9
const HASH = 35
const BACKSLASH = 92
const ZERO = 48
const NINE = 57
const DOT = 46
const MINUS = 45
const PLUS = 43

/** Exact powers of ten: a mantissa below 2^53 divided by one of them is rounded as parseFloat rounds. */
const POWERS_OF_TEN = Array.from({ length: 23 }, (_, k) => 10 ** k)
/** Digits a mantissa may have and stay below 2^53. */
const EXACT_DIGITS = 15

/** Whitespace inside a line, as the loader's /\s+/ sees it among ASCII characters. */
const isBlank = (c: number) => c === SPACE || c === TAB || c === 11 || c === 12

/**
 * The numbers of one attribute of all objects, which follow each other in the file's order; grows as needed. Sized
 * from the file at the start, so that it seldom grows (its unused end costs no memory until written).
 */
class Floats {
  array: Float32Array
  length = 0
  constructor(capacity: number) {
    this.array = new Float32Array(Math.max(capacity, 1024))
  }
  reserve(more: number): Float32Array {
    if (this.length + more > this.array.length) {
      const grown = new Float32Array(Math.max(this.array.length * 2, this.length + more))
      grown.set(this.array.subarray(0, this.length))
      this.array = grown
    }
    return this.array
  }
  /** The numbers from `start` on, in a buffer of their own size. */
  from(start: number, to: number): Float32Array {
    return this.array.slice(start, to)
  }
}

class Doubles {
  array = new Float64Array(3 * 1024)
  length = 0
  push3(a: number, b: number, c: number): void {
    if (this.length + 3 > this.array.length) {
      const grown = new Float64Array(this.array.length * 2)
      grown.set(this.array)
      this.array = grown
    }
    this.array[this.length++] = a
    this.array[this.length++] = b
    this.array[this.length++] = c
  }
}

interface ObjectBeingRead {
  name: string
  /** False only for the object there is before the file's first o or g line, which that line then names. */
  declared: boolean
  /** Its first and (once the next one starts) last triangle. */
  start: number
  end: number
  hasUv: boolean
}

/** The triangles' corners of all objects, one after the other. */
interface Corners {
  position: Floats
  normal: Floats
  uv: Floats
}

/** Gave up: the loader reads the file. */
class NotQuick extends Error {}
const giveUp = (): never => {
  throw new NotQuick()
}

/**
 * The objects of the OBJ file in `bytes` as the loader would make them, with their bounds worked out by `bounds`
 * (objModel.ts, three's own computation); null when the loader must read the file.
 */
export function readObjQuickly(
  bytes: Uint8Array,
  bounds: (position: Float32Array) => Pick<ParsedObject, 'box' | 'sphere'>,
): ParsedObject[] | null {
  // A line of a face takes some 30 bytes for 9 numbers of position and normal each and 6 of uv.
  const all: Corners = {
    position: new Floats(bytes.length / 4),
    normal: new Floats(bytes.length / 4),
    uv: new Floats(bytes.length / 6),
  }
  let read: ObjectBeingRead[]
  try {
    read = readObjects(bytes, all)
  } catch (error) {
    if (error instanceof NotQuick) return null
    throw error
  }
  return read
    .filter((object) => object.end > object.start)
    .map(({ name, start, end, hasUv }) => {
      const position = all.position.from(9 * start, 9 * end)
      const attributes: ParsedObject['attributes'] = {
        position: { array: position, itemSize: 3 },
        normal: { array: all.normal.from(9 * start, 9 * end), itemSize: 3 },
      }
      if (hasUv) attributes.uv = { array: all.uv.from(6 * start, 6 * end), itemSize: 2 }
      return { kind: 'mesh', name, attributes, ...bounds(position) }
    })
}

function readObjects(b: Uint8Array, all: Corners): ObjectBeingRead[] {
  const end = b.length
  const text = new TextDecoder()
  const vertices = new Doubles()
  const normals = new Doubles()
  const uvs = new Doubles()
  let faces = 0
  const newObject = (name: string, declared: boolean): ObjectBeingRead => ({
    name,
    declared,
    start: faces,
    end: faces,
    hasUv: false,
  })
  const objects = [newObject('', false)]
  let object = objects[0]!
  // The current face's corners: vertex, uv and normal index (-1: none given).
  let corners = new Int32Array(3 * 16)

  let i = b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf ? 3 : 0 // the decoder drops a byte-order mark

  /** Where the current line ends (its newline, or the end); a continued line gives up. */
  const lineEnd = (from: number): number => {
    let e = b.indexOf(NEWLINE, from)
    if (e < 0) e = end
    const last = e > from && b[e - 1] === CR ? e - 2 : e - 1
    if (last >= from && b[last] === BACKSLASH) giveUp()
    return e
  }
  // A carriage return is whitespace to the loader, and its line break with the newline after it: in numbers and
  // indices any other one gives up (they take no such character), in names the name's check does.
  /** The line's end without a carriage return before its newline. */
  const contentEnd = (e: number): number => (b[e - 1] === CR && e < end ? e - 1 : e)

  /** A decimal number from `i` up to the next blank or line end, exactly as parseFloat reads it. */
  const number = (): number => {
    // The position in a local while reading the digits, which are most of the file.
    const start = i
    let k = i
    let c = b[k]!
    const negative = c === MINUS
    if (negative || c === PLUS) c = b[++k]!
    let mantissa = 0
    const whole = k
    while (c >= ZERO && c <= NINE) {
      mantissa = mantissa * 10 + (c - ZERO)
      c = b[++k]!
    }
    let digits = k - whole
    let fraction = 0
    if (c === DOT) {
      c = b[++k]!
      const first = k
      while (c >= ZERO && c <= NINE) {
        mantissa = mantissa * 10 + (c - ZERO)
        c = b[++k]!
      }
      fraction = k - first
      digits += fraction
    }
    i = k
    if (digits === 0) giveUp()
    if (c === 101 || c === 69 || digits > EXACT_DIGITS) {
      // An exponent or a long mantissa: parseFloat itself, on the token.
      while (i < end && !isBlank(b[i]!) && b[i] !== NEWLINE && b[i] !== CR) i++
      const value = Number(text.decode(b.subarray(start, i)))
      if (Number.isNaN(value)) giveUp()
      return value
    }
    if (k < end && !isBlank(c) && c !== NEWLINE && c !== CR) giveUp()
    const value = mantissa / POWERS_OF_TEN[fraction]!
    return negative ? -value : value
  }

  /** An index of a face corner, resolved as the loader resolves it against `count` items so far; -1: none. */
  const index = (count: number): number => {
    let c = b[i]!
    if (c === 47 || isBlank(c) || c === NEWLINE || c === CR || i >= end) return -1
    const negative = c === MINUS
    if (negative || c === PLUS) c = b[++i]!
    let value = 0
    let digits = 0
    while (c >= ZERO && c <= NINE) {
      value = value * 10 + (c - ZERO)
      digits++
      c = b[++i]!
    }
    if (digits === 0 || digits > EXACT_DIGITS) giveUp()
    const resolved = negative ? count - value : value - 1
    if (resolved < 0 || resolved >= count) giveUp()
    return resolved
  }

  const skipBlanks = () => {
    while (i < end && isBlank(b[i]!)) i++
  }
  /** Whether the keyword of `length` characters at `i` ends there. */
  const afterKeyword = (length: number) => {
    const c = b[i + length]
    return c === undefined || isBlank(c) || c === NEWLINE || c === CR
  }
  const atLineEnd = () => i >= end || b[i] === NEWLINE || (b[i] === CR && b[i + 1] === NEWLINE)

  /** A v, vn or vt line, from after its keyword: `wanted` numbers, the rest of the line read by the loader not. */
  const coordinates = (into: Doubles, wanted: 2 | 3, e: number, checkColour: boolean) => {
    skipBlanks()
    const x = number()
    skipBlanks()
    const y = number()
    let z = 0
    if (wanted === 3) {
      skipBlanks()
      z = number()
    }
    if (checkColour) {
      // Six numbers or more (an empty last field counting, as the loader's split counts it) carry a colour.
      let fields = 4
      while (!atLineEnd()) {
        if (b[i] === CR) giveUp()
        if (isBlank(b[i]!)) {
          skipBlanks()
          fields++
        } else i++
      }
      if (fields >= 7) giveUp()
    }
    into.push3(x, y, z)
    i = e
  }

  const face = (e: number) => {
    let count = 0
    skipBlanks()
    while (!atLineEnd()) {
      if (3 * count + 3 > corners.length) {
        const grown = new Int32Array(corners.length * 2)
        grown.set(corners)
        corners = grown
      }
      corners[3 * count] = index(vertices.length / 3)
      if (corners[3 * count] < 0) giveUp()
      let uv = -1
      let normal = -1
      if (b[i] === 47) {
        i++
        uv = index(uvs.length / 3)
        if (b[i] === 47) {
          i++
          normal = index(normals.length / 3)
        }
        // Further fields of the corner are not read by the loader either.
        while (!atLineEnd() && !isBlank(b[i]!)) {
          if (b[i] !== 47 && !(b[i]! >= ZERO && b[i]! <= NINE) && b[i] !== MINUS) giveUp()
          i++
        }
      }
      if (!atLineEnd() && !isBlank(b[i]!)) giveUp()
      corners[3 * count + 1] = uv
      corners[3 * count + 2] = normal
      // Corners of one face given differently: the loader reads them into NaN.
      if (count > 0 && (uv < 0 !== corners[1]! < 0 || normal < 0 !== corners[2]! < 0)) giveUp()
      count++
      skipBlanks()
    }
    i = e
    if (count < 3) return
    const hasUv = corners[1]! >= 0
    const hasNormal = corners[2]! >= 0
    const triangles = count - 2
    faces += triangles
    object.end = faces
    const position = all.position.reserve(9 * triangles)
    const normalOut = all.normal.reserve(9 * triangles)
    const uvOut = all.uv.reserve(6 * triangles)
    let p = all.position.length
    let n = all.normal.length
    let t = all.uv.length
    const v = vertices.array
    const vn = normals.array
    const vt = uvs.array
    for (let j = 1; j < count - 1; j++) {
      const a = 3 * corners[0]!
      const bb = 3 * corners[3 * j]!
      const c = 3 * corners[3 * (j + 1)]!
      position[p++] = v[a]!
      position[p++] = v[a + 1]!
      position[p++] = v[a + 2]!
      position[p++] = v[bb]!
      position[p++] = v[bb + 1]!
      position[p++] = v[bb + 2]!
      position[p++] = v[c]!
      position[p++] = v[c + 1]!
      position[p++] = v[c + 2]!
      if (hasNormal) {
        for (let corner = 0; corner < 3; corner++) {
          const k = 3 * corners[3 * (corner === 0 ? 0 : j + corner - 1) + 2]!
          normalOut[n++] = vn[k]!
          normalOut[n++] = vn[k + 1]!
          normalOut[n++] = vn[k + 2]!
        }
      } else {
        // The loader's face normal: (C - B) × (A - B), normalised, in doubles.
        const cbx = v[c]! - v[bb]!
        const cby = v[c + 1]! - v[bb + 1]!
        const cbz = v[c + 2]! - v[bb + 2]!
        const abx = v[a]! - v[bb]!
        const aby = v[a + 1]! - v[bb + 1]!
        const abz = v[a + 2]! - v[bb + 2]!
        let x = cby * abz - cbz * aby
        let y = cbz * abx - cbx * abz
        let z = cbx * aby - cby * abx
        const scale = 1 / (Math.sqrt(x * x + y * y + z * z) || 1)
        x *= scale
        y *= scale
        z *= scale
        for (let k = 0; k < 3; k++) {
          normalOut[n++] = x
          normalOut[n++] = y
          normalOut[n++] = z
        }
      }
      if (hasUv) {
        for (let corner = 0; corner < 3; corner++) {
          const k = 3 * corners[3 * (corner === 0 ? 0 : j + corner - 1) + 1]!
          uvOut[t++] = vt[k]!
          uvOut[t++] = vt[k + 1]!
        }
      } else for (let k = 0; k < 6; k++) uvOut[t++] = 0
    }
    all.position.length = p
    all.normal.length = n
    all.uv.length = t
    if (hasUv) object.hasUv = true
  }

  /** Whether the line from `from` starts with `word` followed by a space, as the loader's patterns ask. */
  const startsWith = (from: number, word: string) => {
    for (let k = 0; k < word.length; k++) if (b[from + k] !== word.charCodeAt(k)) return false
    return b[from + word.length] === SPACE
  }

  while (i < end) {
    skipBlanks()
    if (i >= end) break
    const first = b[i]!
    if (first === NEWLINE || (first === CR && b[i + 1] === NEWLINE)) {
      i += first === NEWLINE ? 1 : 2
      continue
    }
    const e = lineEnd(i)
    const second = b[i + 1]
    if (first === HASH) i = e
    else if (first === 118 /* v */) {
      if (afterKeyword(1)) {
        i += 1
        coordinates(vertices, 3, e, true)
      } else if (second === 110 /* n */ && afterKeyword(2)) {
        i += 2
        coordinates(normals, 3, e, false)
      } else if (second === 116 /* t */ && afterKeyword(2)) {
        i += 2
        coordinates(uvs, 2, e, false)
      } else {
        // Another v… keyword, which the loader passes over; unless it ends in a blank of its own that we do not know.
        for (let k = i; k < e && !isBlank(b[k]!); k++) if (b[k]! >= 0x80) giveUp()
        i = e
      }
    } else if (first === 102 /* f */) {
      i += 1
      face(e)
    } else if (first === 111 /* o */ || first === 103 /* g */) {
      const name = text.decode(b.subarray(i + 1, contentEnd(e))).trim()
      if (/[\r\u2028\u2029]/.test(name)) giveUp()
      if (!object.declared) {
        object.name = name
        object.declared = true
      } else objects.push((object = newObject(name, true)))
      i = e
    } else if (startsWith(i, 'usemtl') || startsWith(i, 'mtllib') || first === 115 /* s */) {
      // Materials and smoothing: the viewer gives every part its own material.
      i = e
    } else giveUp() // lines, points, usemap and lines the loader warns about
  }
  if (faces === 0) giveUp()
  return objects
}
